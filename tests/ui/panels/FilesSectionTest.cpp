/*
 * Exercises FilesSection inside a real WidgetPanel, for widgets that list a folder and for the
 * shelf, which lists paths kept in the store's configuration. OpenedFiles prepares the store, the
 * widget and the panel; a test then shows the panel, waits for the reading to end and looks at the
 * rows. Clicks, keys and accessibility actions go in through the list and come out as requests on
 * the recording opener or as changes to the stored shelf.
 */
#include "ui/panels/sections/FilesSection.h"

#include "support/Files.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/FileList.h"
#include "ui/panels/sections/FileThumbnail.h"
#include "ui/theme/Spinner.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A store with one widget of the given kind and the panel made for it, not yet shown. The panel is
// declared last so that it is destroyed first, while the store and the opener it works with still
// exist.
struct OpenedFiles
{
    TestStore t;
    RecordingOpener opener;
    AppStore *store = nullptr;
    std::unique_ptr<WidgetPanel> panel;

    explicit OpenedFiles(const QString &kind, const QMap<QString, QString> &options = {},
                         const QStringList &shelf = {})
    {
        // The opener goes into the environment before the store is created from it.
        t.environment.opener = &opener;
        store = &t.create();
        DockConfiguration configuration = store->config();
        configuration.shelf = shelf;
        store->setConfig(configuration);
        store->add(kind);
        // The widget just added is the last in the list; its options and id are needed below.
        DockWidget widget = store->widgets().constLast();
        // Merges the options in: a key given here replaces the widget's own value, and the other
        // keys stay.
        widget.options.insert(options);
        store->update(widget);
        panel = std::make_unique<WidgetPanel>(widget.id, *store, widget);
    }

    // The cast gives null for any other content, and the result is dereferenced unchecked, so call
    // this only for kinds whose panel holds a FilesSection.
    FilesSection &section() const { return *qobject_cast<FilesSection *>(panel->content()); }
};

// A click on a part of a row, where the pointer finds it.
void clickPart(FileList &list, int row, FileList::Part part)
{
    // The row must be in view first, since the click goes to the part's place within the viewport.
    list.scrollTo(list.model()->index(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.partRect(row, part).center());
}

QStringList sectionNames(const QList<QUrl> &urls)
{
    QStringList list;
    for (const QUrl &url : urls) {
        list.append(url.fileName());
    }
    return list;
}

// Writes a file and gives it a fixed modification time, which the newest-first order is tested
// against. A failed check here leaves only this helper; the calling test is marked failed but runs
// on.
void touchSectionFile(const QString &path, const QDateTime &modified)
{
    QVERIFY(writeFile(path, "x"));
    QFile file(path);
    // Setting a file's time needs the file open; this mode keeps the content just written.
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
        // With the two files below this makes 150, of which 100 are listed: file2, file10 and then
        // old147 down to old50.
        for (int i = 0; i < 148; ++i) {
            touchSectionFile(folder.filePath(QString("old%1.txt").arg(i)), base.addSecs(i));
        }
        // Both files share one time, so their order comes from the name. Numbers count by value
        // there: file2 goes before file10, where a plain text comparison would put file10 first.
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
        QCOMPARE(section.list()->rowCount(), 100);
        QVERIFY(section.emptyLabel()->isHidden());
        // Rows of a folder cannot be taken off the list: the remove part has no area to click, and
        // the action is not offered either.
        QVERIFY(section.list()->partRect(0, FileList::remove).isEmpty());
        QVERIFY(!section.list()->rowActions(0).contains(FileList::removeAction));
    }

    void showsUnreadableFolderMessage()
    {
        QTemporaryDir folder;
        // The path names a subfolder that is never created, so the reading fails while the
        // temporary folder itself is fine.
        OpenedFiles opened(u"downloads"_s, { { u"path"_s, folder.filePath("missing") } });
        FilesSection &section = opened.section();
        QVERIFY(!section.chooseButton());
        opened.panel->show();
        QTRY_VERIFY(!section.isFileLoading());
        QCOMPARE(section.fileError(),
                 u"This folder is unavailable: it does not exist. Choose another folder."_s);
        QVERIFY(section.errorLabel()->isVisible());
        // QFontInfo tells the size of the font really used, not just the one requested.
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

        // A minute ahead of the first file, so it sorts on top even where file times are coarse.
        touchSectionFile(folder.filePath("second.txt"), QDateTime::currentDateTimeUtc().addSecs(60));
        QTest::mouseClick(section.refreshButton(), Qt::LeftButton);
        // The second click follows with no wait, so both are counted before the section has
        // finished loading.
        QTest::mouseClick(section.refreshButton(), Qt::LeftButton);
        QCOMPARE(section.fileRefresh(), 2);
        QVERIFY(section.isFileLoading());
        QTRY_VERIFY(!section.isFileLoading());
        // Leaves time for a late answer from the earlier reading, which must not replace the list.
        QTest::qWait(200);
        QCOMPARE(sectionNames(section.listedFiles()), (QStringList { "second.txt", "first.txt" }));
    }

    void closedPanelPublishesNothing()
    {
        QTemporaryDir folder;
        for (int i = 0; i < 500; ++i) {
            touchSectionFile(folder.filePath(QString("f%1").arg(i)), QDateTime::currentDateTimeUtc());
        }
        // The map's type is spelled out because make_unique cannot deduce it from bare braces.
        auto opened = std::make_unique<OpenedFiles>(u"recentFiles"_s,
                                                    QMap<QString, QString> { { u"path"_s, folder.path() } });
        opened->panel->show();
        QVERIFY(opened->section().isFileLoading());
        // Destroys only the panel, in the middle of the reading; the store and the opener live on
        // until the end. The wait lets the reading finish with nobody left to show it, and the
        // test passes if nothing crashes.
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
        // The shelf names gone.txt twice, and that file is never written. Each entry gets its own
        // row, so rows 0 and 2 are the missing file and row 1 is the existing one.
        OpenedFiles opened(u"fileShelf"_s, {}, { gone, kept, gone });
        FilesSection &section = opened.section();
        QVERIFY(section.addButton());
        QVERIFY(!section.chooseButton() && !section.folderIconButton());
        opened.panel->show();
        FileList &list = *section.list();
        QTRY_COMPARE(list.rowCount(), 3);

        clickPart(list, 1, FileList::reveal);
        clickPart(list, 1, FileList::open);
        QCOMPARE(opened.opener.requests, (QStringList { "reveal " + kept, "openFile " + kept }));
        QCOMPARE(opened.store->error(), std::nullopt);

        // A file moved away: the row stays, opening it says so.
        clickPart(list, 0, FileList::open);
        QCOMPARE(opened.store->error(), u"This file is unavailable."_s);
        // Still the two requests from before: a missing file is reported through the store and
        // never reaches the opener.
        QCOMPARE(opened.opener.requests.size(), 2);

        // To a screen reader a row is an item named by its file, with the same three actions.
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(&list)->child(1);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), u"kept.txt"_s);
        QCOMPARE(row->actionInterface()->actionNames(),
                 (QStringList { QAccessibleActionInterface::pressAction(), u"Show in Folder"_s,
                                u"Remove reference from shelf"_s }));
        row->actionInterface()->doAction(u"Show in Folder"_s);
        QCOMPARE(opened.opener.requests.last(), "reveal " + kept);

        // Every entry of the path goes; the file itself is not touched.
        clickPart(list, 0, FileList::remove);
        // Removing row 0 also drops row 2, which has the same path, so three entries become one.
        QCOMPARE(opened.store->config().shelf, QStringList { kept });
        // The stored shelf changes at once, but the rows may follow later, so the count is waited
        // for.
        QTRY_COMPARE(list.rowCount(), 1);
        QVERIFY(QFile::exists(kept));

        // Return opens the current row's file, Delete takes it off the shelf.
        list.setFocus();
        list.setCurrentIndex(list.model()->index(0, 0));
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(opened.opener.requests.last(), "openFile " + kept);
        QTest::keyClick(&list, Qt::Key_Delete);
        QVERIFY(opened.store->config().shelf.isEmpty());
    }

    // The shelf at its cap of 500 files builds no widget for a row and asks thumbnails only for the
    // rows it draws; scrolled, it asks for the rows that come into view and keeps a bounded few.
    void aFullShelfBuildsOnlyTheRowsInView()
    {
        QTemporaryDir folder;
        QStringList shelf;
        for (int i = 0; i < 500; ++i) {
            shelf.append(folder.filePath(QString("picture %1.png").arg(i, 3, 10, QChar(u'0'))));
            QImage picture(40, 30, QImage::Format_RGB32);
            // The remainder keeps the hue within 0 to 359, the range the colour accepts, for all
            // 500 pictures.
            picture.fill(QColor::fromHsv(i % 360, 200, 200));
            QVERIFY(picture.save(shelf.last()));
        }
        OpenedFiles opened(u"fileShelf"_s, {}, shelf);
        opened.panel->resize(int(WidgetPanel::panelWidth), int(WidgetPanel::maximumHeight));
        opened.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened.panel.get()));
        FilesSection &section = opened.section();
        QTRY_COMPARE(section.listedFiles().size(), 500);
        QTest::qWait(50);
        // The header's and the section's own controls, not one for each file.
        QVERIFY2(section.findChildren<QWidget *>().size() < 40,
                 qPrintable(QString::number(section.findChildren<QWidget *>().size())));

        FileList &list = *section.list();
        QCOMPARE(list.rowCount(), 500);
        QTRY_COMPARE(list.height(), FilesSection::listLimit);
        // Rows that fit, from the distance between two row tops, plus one for a row cut off at the
        // bottom. For example, a viewport 300 high with rows 40 apart gives 300 / 40 + 1 = 8.
        const int shown = list.viewport()->height() / (list.rowRect(1).top() - list.rowRect(0).top()) + 1;
        QTRY_VERIFY(!list.thumbnails().isEmpty());
        QVERIFY2(list.thumbnails().size() <= shown, qPrintable(QString::number(list.thumbnails().size())));
        // Each one it asked for comes, the picture in place of the icon.
        const auto allShown = [&list] {
            // Fetched anew on each call, because the check is repeated while the list may still be
            // making thumbnails.
            const QList<FileThumbnail *> made = list.thumbnails();
            return std::all_of(made.cbegin(), made.cend(),
                               [](const FileThumbnail *one) { return !one->thumbnail().isNull(); });
        };
        QTRY_VERIFY(allShown());

        // Scrolled to the end, the last rows ask for theirs; no more than a few are kept.
        for (int row = 0; row < 500; row += 5) {
            list.scrollTo(list.model()->index(row, 0));
            // Paints right away. A scheduled update would be merged with the later ones, and the
            // rows passed on the way would never be drawn or ask for anything.
            list.viewport()->repaint();
        }
        list.scrollToBottom();
        list.viewport()->repaint();
        const QList<FileThumbnail *> kept = list.thumbnails();
        QVERIFY(kept.size() <= FileList::thumbnailsKept);
        // Looks for the last file anywhere among those kept, as their order is not part of the
        // check.
        QVERIFY(std::any_of(kept.cbegin(), kept.cend(), [&](const FileThumbnail *made) {
            return made->url().toLocalFile() == shelf.last();
        }));
        // Out of sight, the section forgets them.
        opened.panel->hide();
        // Checked with no wait, so the thumbnails have to be gone by the time hiding returns.
        QVERIFY(list.thumbnails().isEmpty());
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
