#include "ui/spaces/SpaceImportView.h"

#include "model/common/DomainError.h"
#include "services/spaces/SpaceImportModel.h"
#include "support/AnsweringFilePicker.h"
#include "support/SpaceFixtures.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(SpacePreview)

namespace {

// The texts the view shows, top to bottom.
QStringList texts(const QWidget &view)
{
    QStringList shown;
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&view) && !label->text().isEmpty()) {
            shown.append(label->text());
        }
    }
    return shown;
}

QPushButton *button(const QWidget &view, const QString &text)
{
    for (QPushButton *candidate : view.findChildren<QPushButton *>()) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}

SpacePreview preview(int widgets, int pictures, const std::optional<QString> &author = std::nullopt)
{
    SpacePreview result;
    result.space.name = u"Studio"_s;
    result.space.author = author;
    for (int i = 0; i < widgets; ++i) {
        result.space.widgets.append(SpaceWidget { u"digitalClock"_s, QString(), {}, {}, {} });
    }
    for (int i = 0; i < pictures; ++i) {
        result.images.insert(QString::number(i), QByteArray());
    }
    return result;
}

} // namespace

// The Spaces window drawn offscreen over a model in each of its states.
class SpaceImportViewTest : public QObject
{
    Q_OBJECT

    AnsweringFilePicker m_files;
    QTemporaryDir m_dir;

    std::unique_ptr<SpaceImportModel> model(bool refuse = false)
    {
        return std::make_unique<SpaceImportModel>(m_files, [refuse](const SpacePreview &) -> QUuid {
            if (refuse) {
                throw DomainError(u"You already have the most profiles Halvorn keeps (20)."_s);
            }
            return QUuid::createUuid();
        });
    }

private Q_SLOTS:
    void showsEachState()
    {
        const auto spaces = model();
        SpaceImportView view(*spaces);
        view.show();
        QPushButton *apply = button(view, u"Apply This Space"_s);
        QVERIFY(apply && apply->isDefault());
        QVERIFY(button(view, u"Choose…"_s));
        QVERIFY(texts(view).contains(u"Drop a .halvornspace file here, or choose one."_s));
        QVERIFY(!apply->isEnabled());
        // Return with nothing to apply does nothing.
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(spaces->message(), std::nullopt);

        spaces->publish(u"That file isn't a Space, or it is damaged."_s);
        // Rows added to a shown window show once control returns to the event loop.
        QApplication::processEvents();
        QVERIFY(texts(view).contains(u"That file isn't a Space, or it is damaged."_s));
        QVERIFY(texts(view).contains(u"Drop a .halvornspace file here, or choose one."_s));
        QVERIFY(!apply->isEnabled());

        spaces->publish(preview(1, 1, u"Ana"_s));
        QApplication::processEvents();
        QVERIFY(apply->isEnabled());
        QStringList shown = texts(view);
        QVERIFY(shown.contains(u"Studio"_s));
        QVERIFY(shown.contains(u"Says it was made by “Ana”"_s));
        QVERIFY(shown.contains(u"1 widget"_s));
        QVERIFY(shown.contains(u"1 picture"_s));
        QVERIFY(shown.contains(u"Applied as a new profile, so yours is kept"_s));

        QTest::keyClick(&view, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(spaces->applied());
        QVERIFY(!apply->isEnabled());
        shown = texts(view);
        QVERIFY(shown.contains(u"“Studio” is now a profile, and it is the active one."_s));
        QVERIFY(shown.contains(u"Studio"_s));
    }

    void describesThePreview_data()
    {
        QTest::addColumn<SpacePreview>("preview");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        QTest::newRow("three of each") << preview(3, 3) << QStringList { u"3 widgets"_s, u"3 pictures"_s }
                                       << QStringList { u"Left out"_s, u"Wants apps you don't have"_s };
        QTest::newRow("none") << preview(0, 0, u""_s) << QStringList { u"0 widgets"_s, u"No pictures"_s }
                              << QStringList { u"Says it was made by “”"_s };
        SpacePreview partial = preview(1, 6);
        partial.dropped = { u"a picture that wasn't readable"_s, u"a picture that wasn't readable"_s };
        partial.missingApplications = { u"org.example.Editor"_s };
        QTest::newRow("left out and missing")
            << partial
            << QStringList { u"6 pictures"_s, u"Left out"_s, u"Wants apps you don't have"_s,
                             u"Those tiles will be there but empty."_s }
            << QStringList();
    }
    void describesThePreview()
    {
        QFETCH(SpacePreview, preview);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        const auto spaces = model();
        spaces->publish(preview);
        SpaceImportView view(*spaces);
        view.show();
        const QStringList texts = ::texts(view);
        for (const QString &text : shown) {
            QVERIFY2(texts.contains(text), qPrintable(text));
        }
        for (const QString &text : notShown) {
            QVERIFY2(!texts.contains(text), qPrintable(text));
        }
        // Equal items all show.
        QCOMPARE(texts.count(u"a picture that wasn't readable"_s), preview.dropped.size());
    }

    // A missing app's identifier too long for the window stays on one line, cut in its middle;
    // the lines are plain text, with no tooltip and nothing to select.
    void cutsALongIdentifierInItsMiddle()
    {
        const auto spaces = model();
        SpacePreview wanting = preview(1, 0);
        const QString identifier = u"org.example."_s + QString(200, u'a') + u".Editor"_s;
        wanting.missingApplications = { identifier };
        spaces->publish(wanting);
        spaces->apply();
        SpaceImportView view(*spaces);
        view.show();
        QApplication::processEvents();
        const QList<QLabel *> labels = view.findChildren<QLabel *>();
        const auto cut = std::find_if(labels.cbegin(), labels.cend(), [](const QLabel *label) {
            return label->text().startsWith(u"org.example.a"_s);
        });
        QVERIFY(cut != labels.cend());
        QVERIFY((*cut)->text().contains(u"…"_s));
        QVERIFY((*cut)->text().endsWith(u".Editor"_s));
        QVERIFY(!(*cut)->wordWrap());
        for (const QLabel *label : labels) {
            QVERIFY2(label->toolTip().isEmpty(), qPrintable(label->text()));
            QVERIFY2(!(label->textInteractionFlags() & Qt::TextSelectableByMouse), qPrintable(label->text()));
        }
    }

    void aFailedApplyKeepsThePreview()
    {
        const auto spaces = model(true);
        spaces->publish(preview(2, 0));
        SpaceImportView view(*spaces);
        button(view, u"Apply This Space"_s)->click();
        QApplication::processEvents();
        QVERIFY(texts(view).contains(u"You already have the most profiles Halvorn keeps (20)."_s));
        QVERIFY(texts(view).contains(u"2 widgets"_s));
        QVERIFY(button(view, u"Apply This Space"_s)->isEnabled());
    }

    // Only the first of the dropped files is read.
    void aDropReadsTheFirstFile()
    {
        QStringList paths;
        for (const QString &name : { u"First"_s, u"Second"_s, u"Third"_s }) {
            paths.append(m_dir.filePath(name + u".halvornspace"_s));
            QVERIFY(writeFile(paths.last(), SpaceFixtures::bytes(SpaceFixtures::space(name))));
        }
        const auto spaces = model();
        SpaceImportView view(*spaces);
        view.show();
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(paths.at(0)), QUrl::fromLocalFile(paths.at(1)),
                       QUrl::fromLocalFile(paths.at(2)) });
        const QPoint centre = view.rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_VERIFY_WITH_TIMEOUT(spaces->preview(), 20000);
        QCOMPARE(spaces->preview()->space.name, u"First"_s);

        // A text file dropped shows the check's sentence.
        const QString notes = m_dir.filePath(u"notes.txt"_s);
        QVERIFY(writeFile(notes, "Just some notes."));
        data.setUrls({ QUrl::fromLocalFile(notes) });
        QDragEnterEvent again(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &again);
        QDropEvent text(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &text);
        QTRY_VERIFY_WITH_TIMEOUT(spaces->failed(), 20000);
        QVERIFY(texts(view).contains(u"That file isn't a Space, or it is damaged."_s));
    }
};

QTEST_MAIN(SpaceImportViewTest)
#include "SpaceImportViewTest.moc"
