/*
 * Drives the workflow section through its panel: a store with one workflow widget is built, the
 * panel is shown, buttons are clicked, and the outcome is read from the widget's option, the rows
 * and the recorded open requests. The steps are one option text with a path on each line, and the
 * row names are compared with that text. A scripted file picker and a recording opener take the
 * desktop's place, so no dialog appears and nothing is launched. Changes may arrive through the
 * event loop after a click, so results that may come late are awaited with the QTRY macros.
 */
#include "ui/panels/sections/WorkflowSection.h"

#include "model/configuration/WidgetOption.h"
#include "platform/FilePicker.h"
#include "support/Files.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An open panel that answers with the paths the test chose, and remembers what it was asked.
class WorkflowTestPicker : public FilePicker
{
public:
    // Filled before the answer is decided, so a cancelled or held pick is counted as well, and
    // `constLast()` is the request of the latest click.
    QList<Request> requests;
    // Handed over as it is, whatever the request allows, and kept between picks: a second pick
    // gives the same paths unless the test sets new ones.
    QStringList answer;
    // Cancelling means the callback isn't called at all, not that it gets an empty list. `hold` is
    // looked at first and wins when both are set.
    bool cancel = false;
    // Keeps the answer back until the test gives it through `held`.
    bool hold = false;
    // Empty until a pick is made with `hold` set. Calling an empty std::function throws, so the
    // click has to come first.
    std::function<void(const QStringList &)> held;

    // Records the request, then takes one of three ways: stores the callback, drops it, or calls
    // it before returning. In the last case the section has its answer while the click is still
    // being handled.
    void pick(const Request &request, std::function<void(const QStringList &)> chosen) override
    {
        requests.append(request);
        if (hold) {
            // Moved out of the parameter, so what the callback captured stays alive in the picker
            // after `pick` returns, and even after the panel is destroyed.
            held = std::move(chosen);
        } else if (!cancel) {
            chosen(answer);
        }
    }
};

// A store with one workflow widget holding `steps`, and its panel.
struct WorkflowPanel
{
    TestStore t;
    RecordingOpener opener;
    WorkflowTestPicker picker;
    // Points at what `t.create()` returned; this struct doesn't delete it.
    AppStore *store = nullptr;
    // Members are destroyed in reverse order, so the panel goes before `t`, whose store it was
    // built on. A test may also reset it early to close the panel.
    std::unique_ptr<WidgetPanel> panel;
    QUuid id;

    // `std::nullopt` leaves the option out altogether, while an empty string stores it as present
    // but empty. The two are separate cases for the section.
    explicit WorkflowPanel(const std::optional<QString> &steps)
    {
        t.environment.opener = &opener;
        t.environment.filePicker = &picker;
        store = &t.create();
        store->add(u"workflow"_s);
        // A copy, so the option set below reaches the store only through `update()`. Taking the
        // last widget relies on `add()` putting the new one at the end.
        DockWidget widget = store->widgets().constLast();
        if (steps) {
            widget.options.insert(WidgetOption::steps, *steps);
        }
        store->update(widget);
        id = widget.id;
        panel = std::make_unique<WidgetPanel>(id, *store, widget);
        // `isVisible()` is true only when the parents are shown too, so without this the
        // visibility checks on hint and buttons would fail.
        panel->show();
    }

    // Dereferences the cast without a check, so the panel must still exist and its content must be
    // a WorkflowSection. Don't call it after `panel.reset()`.
    WorkflowSection &section() const { return *qobject_cast<WorkflowSection *>(panel->content()); }
    // Keeps a missing option (`std::nullopt`) apart from an empty one, which `options.value()`
    // alone can't do as it gives an empty string for both.
    std::optional<QString> steps() const
    {
        const DockWidget widget = panel->widget();
        return widget.options.contains(WidgetOption::steps)
            ? std::optional<QString>(widget.options.value(WidgetOption::steps))
            : std::nullopt;
    }
};

// Gives the names in row order, so comparing the list checks the order of the steps as well:
// "/x/first\n/x/third" gives "first", "third".
QStringList workflowRowNames(const WorkflowSection &section)
{
    QStringList names;
    for (const WorkflowStepRow *row : section.rows()) {
        names.append(row->name());
    }
    return names;
}

} // namespace

class WorkflowSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyListShowsTheHint_data()
    {
        QTest::addColumn<std::optional<QString>>("steps");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
        // Splits into three lines: space and tab, nothing, and space with a no-break space. None
        // may become a step, so U+00A0 has to count as blank too.
        QTest::newRow("blank lines") << std::optional<QString>(u" \t\n\n \u00a0"_s);
    }
    void emptyListShowsTheHint()
    {
        QFETCH(std::optional<QString>, steps);
        WorkflowPanel opened(steps);
        WorkflowSection &section = opened.section();
        QVERIFY(section.hint()->isVisible());
        QCOMPARE(section.hint()->text(),
                 u"Add the apps and files this should open. One click opens all of them, in order."_s);
        QVERIFY(section.rows().isEmpty());
        QVERIFY(!section.runButton()->isVisible());
        QVERIFY(section.addAppsButton()->isVisible());
        QCOMPARE(section.addFilesButton()->text(), u"Add Files…"_s);
    }

    void addingAppendsOnlyNewSteps_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("result");
        // "/a/one.txt" is already a step and is skipped; the other two follow the existing step in
        // the order they were chosen.
        QTest::newRow("two new, one present")
            << QStringList { u"/a/one.txt"_s }
            << QStringList { u"/a/two.txt"_s, u"/a/one.txt"_s, u"/a/three"_s }
            << QStringList { u"/a/one.txt"_s, u"/a/two.txt"_s, u"/a/three"_s };
        QTest::newRow("case matters") << QStringList { u"/a/Notes"_s } << QStringList { u"/a/notes"_s }
                                      << QStringList { u"/a/Notes"_s, u"/a/notes"_s };
        // U+00E9 is one code unit, while "e" with U+0301 is two, so a plain QString comparison
        // calls these paths different. They have to be matched in a normalized form, and the
        // stored spelling is the one that stays.
        QTest::newRow("composed and decomposed are one")
            << QStringList { u"/a/R\u00e9sum\u00e9.pdf"_s } << QStringList { u"/a/Re\u0301sume\u0301.pdf"_s }
            << QStringList { u"/a/R\u00e9sum\u00e9.pdf"_s };
        // Choices are checked against the existing steps only. With none there, "/b" chosen twice
        // gives two steps.
        QTest::newRow("new ones not compared with each other")
            << QStringList() << QStringList { u"/b"_s, u"/b"_s } << QStringList { u"/b"_s, u"/b"_s };
    }
    void addingAppendsOnlyNewSteps()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, result);
        QCOMPARE(WorkflowSection::withAdded(existing, chosen), result);
    }

    // The stages share one panel and build on each other: one step at first, three after the
    // files, four after the application, and still four after the cancel.
    void addThroughTheOpenPanel()
    {
        QTemporaryDir files;
        const QString one = files.filePath(u"one.txt"_s);
        const QString two = files.filePath(u"two.txt"_s);
        const QString folder = files.filePath(u"Projects"_s);
        QVERIFY(writeFile(one, "1"));
        QVERIFY(writeFile(two, "2"));
        QVERIFY(QDir().mkpath(folder));
        // The spaces and the tab are there on purpose. The text expected later holds the bare
        // path, so the section must trim the old line and still recognize `one` as present when it
        // is chosen again.
        WorkflowPanel opened(u"  "_s + one + u"\t"_s);

        opened.picker.answer = { two, one, folder };
        QTest::mouseClick(opened.section().addFilesButton(), Qt::LeftButton);
        QCOMPARE(opened.picker.requests.size(), 1);
        // One panel for files and folders alike, named for what it does, starting at home.
        const FilePicker::Request asked = opened.picker.requests.constLast();
        QVERIFY(asked.multiple);
        QVERIFY(!asked.applications);
        QVERIFY(asked.filesAndFolders);
        QCOMPARE(asked.prompt, u"Add"_s);
        QCOMPARE(asked.startFolder, QDir::homePath());
        QTRY_COMPARE(opened.steps(), std::optional<QString>(QStringList { one, two, folder }.join(u'\n')));
        QCOMPARE(workflowRowNames(opened.section()),
                 (QStringList { u"one.txt"_s, u"two.txt"_s, u"Projects"_s }));
        QVERIFY(opened.section().runButton()->isVisible());
        QVERIFY(opened.section().hint()->isHidden());

        // The test doesn't create this file: a step gets its row whether or not its path exists.
        opened.picker.answer = { u"/usr/share/applications/org.example.Editor.desktop"_s };
        QTest::mouseClick(opened.section().addAppsButton(), Qt::LeftButton);
        QVERIFY(opened.picker.requests.constLast().applications);
        QVERIFY(!opened.picker.requests.constLast().filesAndFolders);
        QCOMPARE(opened.picker.requests.constLast().prompt, u"Add"_s);
        QTRY_COMPARE(opened.section().rows().size(), 4);

        // A cancelled panel changes nothing.
        opened.picker.cancel = true;
        QTest::mouseClick(opened.section().addFilesButton(), Qt::LeftButton);
        // Gives pending events a turn, so that an addition queued by mistake would show up before
        // the rows are counted.
        QTest::qWait(0);
        QCOMPARE(opened.section().rows().size(), 4);
    }

    // The click leaves its callback with the picker, the panel is destroyed, and only then does
    // the answer come. The callback therefore can't depend on the section and has to reach the
    // stored widget by itself.
    void addingLandsAfterThePanelClosed()
    {
        WorkflowPanel opened(u"/x/first"_s);
        opened.picker.hold = true;
        QTest::mouseClick(opened.section().addFilesButton(), Qt::LeftButton);
        // From here `section()` and `steps()` would dereference a null pointer, which is why the
        // result is read from the store.
        opened.panel.reset();
        opened.picker.held({ u"/x/second"_s });
        QTRY_COMPARE(opened.store->widgets().constLast().options.value(WidgetOption::steps),
                     u"/x/first\n/x/second"_s);
    }

    void removeKeepsTheOthers()
    {
        WorkflowPanel opened(u"/x/first\n/x/second\n/x/third"_s);
        QCOMPARE(opened.section().rows().size(), 3);
        QTest::mouseClick(opened.section().rows().at(1)->removeButton(), Qt::LeftButton);
        // The option is compared without waiting, so the click must have written it by the time it
        // returns. The rows may be rebuilt later, hence the retry on them.
        QCOMPARE(opened.steps(), std::optional<QString>(u"/x/first\n/x/third"_s));
        QTRY_COMPARE(workflowRowNames(opened.section()), (QStringList { u"first"_s, u"third"_s }));

        // The later row goes first, so index 0 still means "first" for the next click, whether or
        // not the rows have been rebuilt in between.
        QTest::mouseClick(opened.section().rows().at(1)->removeButton(), Qt::LeftButton);
        QTest::mouseClick(opened.section().rows().at(0)->removeButton(), Qt::LeftButton);
        // The option stays, empty, and the hint is back.
        QCOMPARE(opened.steps(), std::optional<QString>(QString()));
        QTRY_VERIFY(opened.section().hint()->isVisible());
        QVERIFY(!opened.section().runButton()->isVisible());
    }

    void runOpensOrRefuses_data()
    {
        // Steps as names in a temporary folder; "gone" ones are not created.
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QString>("error");
        // Each entry is a verb, a space and a name, in the order the requests must come. The test
        // puts the folder's path before the name.
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("all there") << QStringList { u"notes.txt"_s, u"Projects"_s } << QStringList()
                                   << QString()
                                   << QStringList { u"openFile notes.txt"_s, u"openFolder Projects"_s };
        // One missing step stops the whole run: notes.txt exists, yet nothing is opened. U+2068
        // and U+2069 isolate the name's text direction, so a right-to-left file name can't reorder
        // the sentence around it.
        QTest::newRow("one missing")
            << QStringList { u"notes.txt"_s } << QStringList { u"Old Report.pdf"_s }
            << u"\u201c\u2068Old Report.pdf\u2069\u201d isn't there any more, so this workflow didn't run."_s
            << QStringList();
        // From two missing steps on, the message gives their count and lists the names in step
        // order.
        QTest::newRow("two missing")
            << QStringList { u"notes.txt"_s } << QStringList { u"a.txt"_s, u"b"_s }
            << u"2 of this workflow's steps aren't there any more, so it didn't run: \u2068a.txt\u2069, \u2068b\u2069"_s
            << QStringList();
        // A file with execute permission is shown in its folder instead of being opened, and that
        // isn't reported as an error.
        QTest::newRow("a program is only shown") << QStringList { u"tool.sh"_s } << QStringList() << QString()
                                                 << QStringList { u"reveal tool.sh"_s };
    }
    void runOpensOrRefuses()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, gone);
        QFETCH(QString, error);
        QFETCH(QStringList, opened);
        QTemporaryDir files;
        QStringList steps;
        for (const QString &name : present) {
            const QString path = files.filePath(name);
            // The name decides what is created: "notes.txt" has a dot and becomes a file,
            // "Projects" has none and becomes a folder.
            if (name.contains(u'.')) {
                QVERIFY(writeFile(path, name.endsWith(u".sh"_s) ? "#!/bin/sh\n" : "text"));
                if (name.endsWith(u".sh"_s)) {
                    // The owner's execute bit is added to the permissions the file already has; it
                    // is what sets the script apart from a text file.
                    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
                }
            } else {
                QVERIFY(QDir().mkpath(path));
            }
            steps.append(path);
        }
        // Missing steps come after the present ones, so a run that opened steps before checking
        // them all would leave requests behind and fail the last comparison.
        for (const QString &name : gone) {
            steps.append(files.filePath(name));
        }
        WorkflowPanel panel(steps.join(u'\n'));
        for (const WorkflowStepRow *row : panel.section().rows()) {
            QCOMPARE(row->isMissing(), gone.contains(row->name()));
        }
        QTest::mouseClick(panel.section().runButton(), Qt::LeftButton);
        QCOMPARE(panel.store->error().value_or(QString()), error);
        QStringList expected;
        for (const QString &request : opened) {
            // `section(' ', 0, 0)` is the verb and `section(' ', 1)` all that follows the first
            // space, so a name with spaces would stay whole. "reveal tool.sh" becomes "reveal "
            // and the full path of tool.sh.
            expected.append(request.section(u' ', 0, 0) + u' ' + files.filePath(request.section(u' ', 1)));
        }
        QCOMPARE(panel.opener.requests, expected);
    }

    // The row's small type is sized like the rest of the dock's type, in the same units: the
    // number and "missing" at 9 with 0.3 of tracking, the name at 11 with 0.2.
    void rowTextsUseTheirSizes()
    {
        WorkflowPanel panel(u"/nowhere/report.pdf"_s);
        const QList<WorkflowStepRow *> rows = panel.section().rows();
        QCOMPARE(rows.size(), 1);
        // Keyed by the shown text, which works because the three texts looked up below differ.
        QHash<QString, const QLabel *> labels;
        for (const QLabel *label : rows.constFirst()->findChildren<QLabel *>()) {
            labels.insert(label->text(), label);
        }
        struct Expected
        {
            QString text;
            int pixels;
            QFont::Weight weight;
            double tracking;
        };
        const QList<Expected> expected {
            { u"1"_s, 9, QFont::DemiBold, 0.3 },
            { u"report.pdf"_s, 11, QFont::Normal, 0.2 },
            { u"missing"_s, 9, QFont::Medium, 0.3 },
        };
        for (const Expected &text : expected) {
            // Null when no label has this text; the check after it then stops the test and names
            // the text.
            const QLabel *label = labels.value(text.text);
            QVERIFY2(label, qPrintable(text.text));
            // QFontInfo gives the size of the font really used, in pixels, also where the font was
            // set in points and `QFont::pixelSize()` would be -1.
            QCOMPARE(QFontInfo(label->font()).pixelSize(), text.pixels);
            QCOMPARE(label->font().weight(), text.weight);
            // Qt keeps letter spacing in 64ths.
            QVERIFY(qAbs(label->font().letterSpacing() - text.tracking) < 0.02);
        }
    }

    // A step deleted while the panel is open turns "missing" there and then, and back when it
    // returns; a folder step likewise.
    void aStepThatGoesShowsMissingAtOnce()
    {
        QTemporaryDir files;
        const QString note = files.filePath(u"note.txt"_s);
        const QString folder = files.filePath(u"Projects"_s);
        QVERIFY(writeFile(note, "text"));
        QVERIFY(QDir().mkpath(folder));
        WorkflowPanel panel(note + u'\n' + folder);
        // Fetched once and used to the end, so a step that goes or returns has to change its row
        // in place; rebuilding the rows would leave these pointers dangling.
        const QList<WorkflowStepRow *> rows = panel.section().rows();
        QCOMPARE(rows.size(), 2);
        QVERIFY(!rows.at(0)->isMissing() && !rows.at(1)->isMissing());

        QVERIFY(QFile::remove(note));
        QTRY_VERIFY(rows.at(0)->isMissing());
        QVERIFY(!rows.at(1)->isMissing());
        QVERIFY(QDir(folder).removeRecursively());
        QTRY_VERIFY(rows.at(1)->isMissing());

        QVERIFY(writeFile(note, "back"));
        QTRY_VERIFY(!rows.at(0)->isMissing());
        // The note's return must not clear the folder's state: each row follows its own path.
        QVERIFY(rows.at(1)->isMissing());
    }
};

// Supplies `main()` with the application object that widgets need. The .moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WorkflowSectionTest)
#include "WorkflowSectionTest.moc"
