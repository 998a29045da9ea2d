#include "ui/panels/sections/FilesSection.h"

#include "support/Files.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/theme/Spinner.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct OpenedFiles
{
    TestStore t;
    RecordingOpener opener;
    AppStore *store = nullptr;
    std::unique_ptr<WidgetPanel> panel;

    explicit OpenedFiles(const QString &kind, const QMap<QString, QString> &options = {},
                         const QStringList &shelf = {})
    {
        t.environment.opener = &opener;
        store = &t.create();
        DockConfiguration configuration = store->config();
        configuration.shelf = shelf;
        store->setConfig(configuration);
        store->add(kind);
        DockWidget widget = store->widgets().constLast();
        widget.options.insert(options);
        store->update(widget);
        panel = std::make_unique<WidgetPanel>(widget.id, *store, widget);
    }

    FilesSection &section() const { return *qobject_cast<FilesSection *>(panel->content()); }
};

QStringList sectionNames(const QList<QUrl> &urls)
{
    QStringList list;
    for (const QUrl &url : urls) {
        list.append(url.fileName());
    }
    return list;
}

void touchSectionFile(const QString &path, const QDateTime &modified)
{
    QVERIFY(writeFile(path, "x"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class FilesSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsNewestHundredOfFolder()
    {
        QTemporaryDir folder;
        const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        for (int i = 0; i < 148; ++i) {
            touchSectionFile(folder.filePath(QString("old%1.txt").arg(i)), base.addSecs(i));
        }
        touchSectionFile(folder.filePath("file10"), base.addDays(1));
        touchSectionFile(folder.filePath("file2"), base.addDays(1));
        OpenedFiles opened(u"folderLauncher"_s, { { u"path"_s, folder.path() } });
        FilesSection &section = opened.section();
        QVERIFY(section.chooseButton());
        QVERIFY(section.folderIconButton());
        QVERIFY(!section.addButton());
        opened.panel->show();
        QVERIFY(section.isFileLoading());
        // A small spinner while the folder is listed, turning only then.
        QVERIFY(section.spinner()->isVisible());
        QVERIFY(section.spinner()->isTurning());
        QCOMPARE(section.spinner()->size(), QSize(16, 16));
        QTRY_VERIFY(!section.isFileLoading());
        QVERIFY(!section.spinner()->isTurning());
        QCOMPARE(section.listedFiles().size(), 100);
        QCOMPARE(sectionNames(section.listedFiles()).mid(0, 3),
                 (QStringList { "file2", "file10", "old147.txt" }));
        QCOMPARE(section.rows().size(), 100);
        QVERIFY(section.emptyLabel()->isHidden());
        QVERIFY(!section.rows().constFirst()->removeButton());
    }

    void showsUnreadableFolderMessage()
    {
        QTemporaryDir folder;
        OpenedFiles opened(u"downloads"_s, { { u"path"_s, folder.filePath("missing") } });
        FilesSection &section = opened.section();
        QVERIFY(!section.chooseButton());
        opened.panel->show();
        QTRY_VERIFY(!section.isFileLoading());
        QCOMPARE(section.fileError(),
                 u"This folder is unavailable: it does not exist. Choose another folder."_s);
        QVERIFY(section.errorLabel()->isVisible());
        QCOMPARE(QFontInfo(section.errorLabel()->font()).pixelSize(), 10);
        QCOMPARE(section.emptyLabel()->text(), u"No accessible files in this folder."_s);
        QVERIFY(section.emptyLabel()->isVisible());
    }

    void doubleRefreshShowsOnlyTheLastReading()
    {
        QTemporaryDir folder;
        touchSectionFile(folder.filePath("first.txt"), QDateTime::currentDateTimeUtc());
        OpenedFiles opened(u"recentFiles"_s, { { u"path"_s, folder.path() } });
        FilesSection &section = opened.section();
        opened.panel->show();
        QTRY_VERIFY(!section.isFileLoading());
        QCOMPARE(sectionNames(section.listedFiles()), QStringList { "first.txt" });

        touchSectionFile(folder.filePath("second.txt"), QDateTime::currentDateTimeUtc().addSecs(60));
        QTest::mouseClick(section.refreshButton(), Qt::LeftButton);
        QTest::mouseClick(section.refreshButton(), Qt::LeftButton);
        QCOMPARE(section.fileRefresh(), 2);
        QVERIFY(section.isFileLoading());
        QTRY_VERIFY(!section.isFileLoading());
        QTest::qWait(200);
        QCOMPARE(sectionNames(section.listedFiles()), (QStringList { "second.txt", "first.txt" }));
    }

    void closedPanelPublishesNothing()
    {
        QTemporaryDir folder;
        for (int i = 0; i < 500; ++i) {
            touchSectionFile(folder.filePath(QString("f%1").arg(i)), QDateTime::currentDateTimeUtc());
        }
        auto opened = std::make_unique<OpenedFiles>(u"recentFiles"_s,
                                                    QMap<QString, QString> { { u"path"_s, folder.path() } });
        opened->panel->show();
        QVERIFY(opened->section().isFileLoading());
        opened->panel.reset();
        QTest::qWait(500);
        opened.reset();
    }

    void shelfRowsOpenRevealAndRemove()
    {
        QTemporaryDir folder;
        const QString kept = folder.filePath("kept.txt");
        QVERIFY(writeFile(kept, "x"));
        const QString gone = folder.filePath("gone.txt");
        OpenedFiles opened(u"fileShelf"_s, {}, { gone, kept, gone });
        FilesSection &section = opened.section();
        QVERIFY(section.addButton());
        QVERIFY(!section.chooseButton() && !section.folderIconButton());
        opened.panel->show();
        QTRY_COMPARE(section.rows().size(), 3);

        QTest::mouseClick(section.rows().at(1)->revealButton(), Qt::LeftButton);
        QTest::mouseClick(section.rows().at(1)->openButton(), Qt::LeftButton);
        QCOMPARE(opened.opener.requests, (QStringList { "reveal " + kept, "openFile " + kept }));
        QCOMPARE(opened.store->error(), std::nullopt);

        // A file moved away: the row stays, opening it says so.
        QTest::mouseClick(section.rows().at(0)->openButton(), Qt::LeftButton);
        QCOMPARE(opened.store->error(), u"This file is unavailable."_s);
        QCOMPARE(opened.opener.requests.size(), 2);

        // Every entry of the path goes; the file itself is not touched.
        QTest::mouseClick(section.rows().at(0)->removeButton(), Qt::LeftButton);
        QCOMPARE(opened.store->config().shelf, QStringList { kept });
        QTRY_COMPARE(section.rows().size(), 1);
        QVERIFY(QFile::exists(kept));
    }

    void shelfShowsItsEmptyText()
    {
        OpenedFiles opened(u"fileShelf"_s);
        opened.panel->show();
        QTRY_VERIFY(!opened.section().isFileLoading());
        QCOMPARE(opened.section().emptyLabel()->text(),
                 u"Drop files onto your dock to keep them here. Originals stay where they are."_s);
        QVERIFY(opened.section().emptyLabel()->isVisible());
    }
};

QTEST_MAIN(FilesSectionTest)
#include "FilesSectionTest.moc"
