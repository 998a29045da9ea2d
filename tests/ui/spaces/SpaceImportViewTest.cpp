#include "ui/spaces/SpaceImportView.h"

#include "model/common/DomainError.h"
#include "services/spaces/SpaceImportModel.h"
#include "support/AnsweringFilePicker.h"
#include "support/PaintRecorder.h"
#include "support/SpaceFixtures.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <optional>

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
        QVERIFY(shown.contains(u"Says it was made by “\u2068Ana\u2069”"_s));
        QVERIFY(shown.contains(u"1 widget"_s));
        QVERIFY(shown.contains(u"1 picture"_s));
        QVERIFY(shown.contains(u"Applied as a new profile, so yours is kept"_s));

        QTest::keyClick(&view, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(spaces->applied());
        QVERIFY(!apply->isEnabled());
        shown = texts(view);
        QVERIFY(shown.contains(u"“\u2068Studio\u2069” is now a profile, and it is the active one."_s));
        QVERIFY(shown.contains(u"Studio"_s));
    }

    // A name written right to left, first in the sentence that confirms it, leaves the sentence
    // reading left to right: its opening quote at the left, its full stop at the right end.
    void aRightToLeftNameKeepsTheSentenceInItsDirection()
    {
        const QString name = u"مساحة عربية 👩🏽‍💻 שלום"_s;
        const auto spaces = model();
        SpacePreview arabic = preview(1, 0);
        arabic.space.name = name;
        spaces->publish(arabic);
        SpaceImportView view(*spaces);
        view.resize(700, 600);
        view.show();
        spaces->apply();
        QApplication::processEvents();
        const QList<QLabel *> labels = view.findChildren<QLabel *>();
        const auto outcome = std::find_if(labels.cbegin(), labels.cend(), [](const QLabel *label) {
            return label->isVisibleTo(label->window()) && label->text().endsWith(u"it is the active one."_s);
        });
        QVERIFY(outcome != labels.cend());
        QLabel &label = **outcome;
        // The name is whole in what the label holds, and so in what it tells a screen reader.
        QVERIFY(label.text().contains(name));
        QVERIFY(!label.text().isRightToLeft());

        PaintRecorder drawn(label.size());
        label.render(&drawn);
        QList<PaintRecorder::Mark> runs;
        for (const PaintRecorder::Mark &mark : drawn.marks()) {
            if (mark.kind == PaintRecorder::Mark::Kind::text && !mark.text.trimmed().isEmpty()) {
                runs.append(mark);
            }
        }
        QVERIFY(!runs.isEmpty());
        const auto find = [&runs](auto holds) {
            const auto found = std::find_if(runs.cbegin(), runs.cend(), holds);
            return found == runs.cend() ? std::optional<PaintRecorder::Mark>() : std::optional(*found);
        };
        const auto sameLine = [](const PaintRecorder::Mark &a, const PaintRecorder::Mark &b) {
            return a.rect.center().y() > b.rect.top() && a.rect.center().y() < b.rect.bottom();
        };
        const std::optional<PaintRecorder::Mark> opening
            = find([](const PaintRecorder::Mark &mark) { return mark.text.contains(u'“'); });
        const std::optional<PaintRecorder::Mark> stop
            = find([](const PaintRecorder::Mark &mark) { return mark.text.endsWith(u"one."_s); });
        QVERIFY(opening && stop);
        for (const PaintRecorder::Mark &run : std::as_const(runs)) {
            if (sameLine(run, *opening)) {
                QVERIFY2(run.rect.left() >= opening->rect.left() - 0.5, qPrintable(run.text));
            }
            if (sameLine(run, *stop)) {
                QVERIFY2(run.rect.right() <= stop->rect.right() + 0.5, qPrintable(run.text));
            }
        }
    }

    void describesThePreview_data()
    {
        QTest::addColumn<SpacePreview>("preview");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        QTest::newRow("three of each") << preview(3, 3) << QStringList { u"3 widgets"_s, u"3 pictures"_s }
                                       << QStringList { u"Left out"_s, u"Wants apps you don't have"_s };
        QTest::newRow("none") << preview(0, 0, u""_s) << QStringList { u"0 widgets"_s, u"No pictures"_s }
                              << QStringList { u"Says it was made by “\u2068\u2069”"_s };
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
