/*
 * Puts a recorder in place of a panel's operations, works the section's controls with simulated
 * keys and clicks, and compares the text of the recorded calls with what each data row expects.
 * Since the recorder carries nothing out, a click changes nothing in the store and the calls
 * themselves are what is judged. The order matters: the store is prepared first, then the panel is
 * made and shown, then the recorder is set, and the controls come last. Input the sections refuse
 * is checked the same way, through the calls that do or do not arrive, and the calculator is
 * checked through its own output.
 */
#include "platform/CalendarBackend.h"
#include "support/IcsCalendarBackend.h"
#include "support/OpenedPanel.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/CalculatorSection.h"
#include "ui/panels/sections/TodoList.h"
#include "ui/panels/sections/TodoSection.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Writes down each operation a control asks for, carrying none of them out. A widget argument is
// written as its id, "{panel}" standing for the panel's widget.
class PanelActionsRecorder : public PanelOperations
{
public:
    // One line per operation in the order asked for, so comparing the whole list also catches
    // extra, missing and reordered calls.
    QStringList calls;
    // Copies of the widgets passed by the operations that take a DockWidget, keeping their options
    // as they were at the call. Operations given just an id, such as set, add nothing here, so an
    // index into calls is not an index into this list.
    QList<DockWidget> widgets;
    // Has to be set before a control is worked if "{panel}" is to appear; while it is null, a
    // widget is written as its plain id.
    QUuid panelId;

    void set(const QUuid &widget, const QString &key, const std::optional<QString> &value) override
    {
        // A missing value is written "<removed>", which keeps taking an option away distinct from
        // setting it to an empty text: "set {panel} text=<removed>" against "set {panel} text=".
        record(u"set "_s + id(widget) + u' ' + key + u'=' + value.value_or(u"<removed>"_s));
    }
    void update(const DockWidget &widget) override { record(u"update "_s + of(widget)); }
    void refresh(const DockWidget &widget) override { record(u"refresh "_s + of(widget)); }
    void setError(const QString &message) override { record(u"setError "_s + message); }
    void toggleRecording() override { record(u"toggleRecording"_s); }
    void drink(const DockWidget &widget) override { record(u"drink "_s + of(widget)); }
    void enableCalendar() override { record(u"enableCalendar"_s); }
    void enableReminders() override { record(u"enableReminders"_s); }
    void completeReminder(const CalendarReminder &reminder) override
    {
        record(u"completeReminder "_s + reminder.title);
    }
    void toggleTodo(const QUuid &todo) override
    {
        record(u"toggleTodo "_s + todo.toString(QUuid::WithoutBraces));
    }
    void toggleTimer(const DockWidget &widget) override { record(u"toggleTimer "_s + of(widget)); }
    void resetTimer(const DockWidget &widget) override { record(u"resetTimer "_s + of(widget)); }
    void chooseFiles(const std::optional<DockWidget> &widget, bool directory, bool apps) override
    {
        // Without a widget the call is written for "<shelf>", and of() is not reached, so nothing
        // is added to widgets.
        record(u"chooseFiles "_s + (widget ? of(*widget) : u"<shelf>"_s) + u" directory="_s
               + (directory ? u"true"_s : u"false"_s) + u" apps="_s + (apps ? u"true"_s : u"false"_s));
    }
    void runWorkflow(const QStringList &steps) override { record(u"runWorkflow "_s + steps.join(u'|')); }

private:
    void record(const QString &call) { calls.append(call); }
    QString id(const QUuid &widget) const
    {
        return widget == panelId ? u"{panel}"_s : widget.toString(QUuid::WithoutBraces);
    }
    // Besides giving the id for the text, this keeps the widget itself, which the tests read
    // afterwards for its kind and for the timer's minutes.
    QString of(const DockWidget &widget)
    {
        widgets.append(widget);
        return id(widget.id);
    }
};

// Takes the first button whose text matches exactly. A widget counts as visible once its window is
// shown, so the panel must be shown before this is called; otherwise the result is null.
QPushButton *panelActionsButton(QWidget &section, const QString &text)
{
    for (QPushButton *button : section.findChildren<QPushButton *>()) {
        if (button->text() == text && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

// Finds single-line fields, so the notes editor, a QPlainTextEdit, is not among them. Like the
// button lookup, it needs a shown panel and gives null when nothing matches.
QLineEdit *panelActionsField(QWidget &section)
{
    for (QLineEdit *field : section.findChildren<QLineEdit *>()) {
        if (field->isVisible()) {
            return field;
        }
    }
    return nullptr;
}

using PanelActionsOptions = QMap<QString, QString>;

// A calendar with a single to-do entry, in the CRLF line endings iCalendar uses. Its summary is
// the title the "reminder" row expects in "completeReminder Call back", so the two must change
// together.
const QString panelActionsReminders = u"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Actions//EN\r\n"
                                      "BEGIN:VTODO\r\nUID:a\r\nSUMMARY:Call back\r\nEND:VTODO\r\n"
                                      "END:VCALENDAR\r\n"_s;

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot it is named after, which then runs once per row.
class PanelActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each control of the sections, the text typed first (for a field or the notes editor) and
    // the operations it asks for, in order.
    void controlCallsItsOperation_data()
    {
        QTest::addColumn<QString>("kind");
        // The alias is needed by QFETCH further down: it is a macro, and the comma in
        // QMap<QString, QString> would split its arguments.
        QTest::addColumn<PanelActionsOptions>("options");
        // "Text": the button with that text; "return": Return in the section's field; "notes":
        // typing into the note; "todo": a to-do's check button; "reminder": a reminder's circle.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("calls");
        using Options = PanelActionsOptions;

        // Two typed letters make two edits, and each is expected to set the whole text so far, not
        // just the new letter.
        QTest::newRow("notes: every edit")
            << u"scratchNote"_s << Options() << u"notes"_s << u"ab"_s
            << QStringList { u"set {panel} text=a"_s, u"set {panel} text=ab"_s };
        QTest::newRow("voice: Record Voice Memo") << u"voiceMemo"_s << Options() << u"Record Voice Memo"_s
                                                  << QString() << QStringList { u"toggleRecording"_s };
        QTest::newRow("water: Drink a glass") << u"drinkWater"_s << Options() << u"Drink a glass"_s
                                              << QString() << QStringList { u"drink {panel}"_s };
        QTest::newRow("calendar: Enable Calendar") << u"calendar"_s << Options() << u"Enable Calendar"_s
                                                   << QString() << QStringList { u"enableCalendar"_s };
        QTest::newRow("reminders: Enable Reminders")
            << u"remindersAgenda"_s << Options() << u"Enable Reminders"_s << QString()
            << QStringList { u"enableReminders"_s };
        QTest::newRow("reminders: a row's circle")
            << u"remindersAgenda"_s << Options() << u"reminder"_s << QString()
            << QStringList { u"completeReminder Call back"_s };
        QTest::newRow("to-dos: a row's check") << u"quickTodo"_s << Options() << u"todo"_s << QString()
                                               << QStringList { u"toggleTodo {todo}"_s };
        QTest::newRow("timer: Start")
            << u"timer"_s << Options() << u"Start"_s << QString() << QStringList { u"toggleTimer {panel}"_s };
        // The button's text follows the timer's options: the row without options looks for
        // "Start", this one for "Pause". A wrong text already fails at the lookup, before anything
        // is clicked.
        QTest::newRow("timer: Pause while started")
            << u"timer"_s << Options { { u"started"_s, u"1773000000.0"_s } } << u"Pause"_s << QString()
            << QStringList { u"toggleTimer {panel}"_s };
        QTest::newRow("timer: Pause while counting down")
            << u"timer"_s << Options { { u"deadline"_s, u"1773000000.0"_s }, { u"started"_s, QString() } }
            << u"Pause"_s << QString() << QStringList { u"toggleTimer {panel}"_s };
        QTest::newRow("timer: Reset")
            << u"timer"_s << Options() << u"Reset"_s << QString() << QStringList { u"resetTimer {panel}"_s };
        QTest::newRow("timer: Set") << u"timer"_s << Options() << u"Set"_s << u"12.5"_s
                                    << QStringList { u"resetTimer {panel} minutes=12.5"_s };
        // The typed "3" is expected back as "3.0": the option holds the number written out again,
        // not the text of the field.
        QTest::newRow("timer: Return in minutes") << u"timer"_s << Options() << u"return"_s << u"3"_s
                                                  << QStringList { u"resetTimer {panel} minutes=3.0"_s };
        QTest::newRow("apps: Choose applications…")
            << u"appFolder"_s << Options() << u"Choose applications…"_s << QString()
            << QStringList { u"chooseFiles {panel} directory=false apps=true"_s };
        QTest::newRow("files: Choose Folder…")
            << u"folderLauncher"_s << Options() << u"Choose Folder…"_s << QString()
            << QStringList { u"chooseFiles {panel} directory=true apps=false"_s };
        QTest::newRow("bookmarks: Save Bookmark")
            << u"bookmarks"_s << Options() << u"Save Bookmark"_s << u"https://example.org/a"_s
            << QStringList { u"set {panel} urls=https://example.org/a"_s };
        QTest::newRow("bookmarks: Return")
            << u"bookmarks"_s << Options() << u"return"_s << u"http://example.org/"_s
            << QStringList { u"set {panel} urls=http://example.org/"_s };
    }

    void controlCallsItsOperation()
    {
        QFETCH(QString, kind);
        QFETCH(PanelActionsOptions, options);
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QStringList, calls);

        QTemporaryDir lists;
        QFile file(lists.filePath(u"list.ics"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(panelActionsReminders.toUtf8());
        // Closing writes out what QFile still buffers, so the entry is on disk before the backend
        // is given the folder.
        file.close();
        IcsCalendarBackend backend(lists.path());
        // Until access is granted the enable buttons show; otherwise the reminders are listed.
        const auto access = control.startsWith(u"Enable"_s) ? CalendarBackend::Access::notDetermined
                                                            : CalendarBackend::Access::fullAccess;
        backend.setAccess(CalendarBackend::Kind::events, access);
        backend.setAccess(CalendarBackend::Kind::reminders, access);
        TestStore t;
        // The backend and its access states are in place before create() is called, so the store
        // begins with them.
        t.environment.calendar = &backend;
        AppStore &store = t.create();
        QString todo;
        if (control == u"todo"_s) {
            store.addTodo(u"Water the plants"_s);
            todo = store.config().todos.constFirst().id.toString(QUuid::WithoutBraces);
        }
        if (control == u"reminder"_s) {
            // The spy is made before the loading starts, and the wait runs the event loop until
            // the reminders are announced, or fails after Qt's default time. The panel made later
            // then has a reminder to show.
            QSignalSpy listed(&store, &AppStore::remindersChanged);
            store.loadReminders();
            QVERIFY(listed.wait());
        }
        store.add(kind);
        DockWidget added = store.widgets().constLast();
        // Merges the row's options into those the new widget already has; for a key present in
        // both, the row's value wins. The update comes before the panel is made, so both the store
        // and the panel get the merged widget.
        added.options.insert(options);
        store.update(added);
        WidgetPanel panel(added.id, store, added);
        panel.show();
        PanelActionsRecorder recorder;
        recorder.panelId = added.id;
        // From here on the controls reach the recorder. Set any later, the first click would go to
        // the panel's own operations.
        panel.setOperations(&recorder);
        QWidget &section = *panel.content();

        if (control == u"notes"_s) {
            auto *editor = section.findChild<QPlainTextEdit *>();
            QVERIFY(editor);
            editor->setFocus();
            // Sends the keys one at a time, which is what gives a separate edit for each letter.
            QTest::keyClicks(editor, typed);
        } else if (control == u"todo"_s) {
            TodoList &todos = *static_cast<TodoSection &>(section).list();
            QCOMPARE(todos.rowCount(), 1);
            // The click is aimed by position, at the middle of the first row's check, and sent to
            // the viewport because the rectangle is used in its coordinates.
            QTest::mouseClick(todos.viewport(), Qt::LeftButton, {},
                              todos.partRect(0, TodoList::tick).center());
        } else if (control == u"reminder"_s) {
            QAbstractButton *circle = nullptr;
            for (QAbstractButton *button : section.findChildren<QAbstractButton *>()) {
                // The circle is looked up by its accessible name. With one reminder in the file,
                // one match is expected.
                if (button->accessibleName() == u"Complete reminder"_s) {
                    circle = button;
                }
            }
            QVERIFY(circle);
            QTest::mouseClick(circle, Qt::LeftButton);
        } else if (control == u"return"_s) {
            QLineEdit *field = panelActionsField(section);
            QVERIFY(field);
            // Replaces whatever the field held; typed keys would be added to a length already
            // there.
            field->setText(typed);
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            // Rows with nothing to type skip the lookup, as their sections need not have a field.
            if (!typed.isEmpty()) {
                QLineEdit *field = panelActionsField(section);
                QVERIFY(field);
                field->setText(typed);
            }
            QPushButton *button = panelActionsButton(section, control);
            QVERIFY2(button, qPrintable(control));
            QTest::mouseClick(button, Qt::LeftButton);
        }

        QStringList expected;
        for (const QString &call : std::as_const(calls)) {
            expected.append(QString(call).replace(u"{todo}"_s, todo));
        }
        QStringList seen = recorder.calls;
        // A timer's new length travels on the widget handed to the reset.
        for (qsizetype i = 0; i < seen.size(); ++i) {
            // For "timer: Set" the recorded "resetTimer {panel}" becomes "resetTimer {panel}
            // minutes=12.5", read from the last widget handed on. The "timer: Reset" row names no
            // minutes, so its call stays as it is. Beyond the end of expected, value(i) gives an
            // empty text, and a surplus call is left for the comparison to report.
            if (seen[i].startsWith(u"resetTimer"_s) && expected.value(i).contains(u"minutes="_s)) {
                seen[i] += u" minutes="_s + recorder.widgets.constLast().options.value(u"minutes"_s);
            }
        }
        QCOMPARE(seen, expected);
        // Every widget handed on is the panel's, as the store holds it now.
        for (const DockWidget &widget : std::as_const(recorder.widgets)) {
            QCOMPARE(widget.id, added.id);
            QCOMPARE(widget.kind, kind);
        }
    }

    // The panel's own operations that refuse what was typed: nothing reaches the store but the
    // refusal, and the section says why.
    void refusedInputChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("calls");
        // The upper limit is one day, 24 × 60 = 1440 minutes.
        const QStringList refused { u"setError Enter a duration between 0 and 1440 minutes."_s };
        QTest::newRow("timer: nan") << u"timer"_s << u"nan"_s << u"Set"_s << refused;
        QTest::newRow("timer: inf") << u"timer"_s << u"inf"_s << u"Set"_s << refused;
        QTest::newRow("timer: zero") << u"timer"_s << u"0"_s << u"return"_s << refused;
        QTest::newRow("timer: above a day") << u"timer"_s << u"1440.5"_s << u"Set"_s << refused;
        // The number itself is in range; the space before it is what has to be refused.
        QTest::newRow("timer: leading space") << u"timer"_s << u" 5"_s << u"Set"_s << refused;
        QTest::newRow("bookmarks: empty, Return")
            << u"bookmarks"_s << QString() << u"return"_s << QStringList();
        QTest::newRow("bookmarks: upper-case scheme")
            << u"bookmarks"_s << u"HTTP://example.org"_s << u"Save Bookmark"_s << QStringList();
        // A permitted scheme alone is not an address, so no bookmark may be set.
        QTest::newRow("bookmarks: no host")
            << u"bookmarks"_s << u"https://"_s << u"return"_s << QStringList();
    }

    void refusedInputChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, control);
        QFETCH(QStringList, calls);
        OpenedPanel opened(kind);
        PanelActionsRecorder recorder;
        opened.panel->setOperations(&recorder);
        QWidget &section = *opened.panel->content();
        QLineEdit *field = panelActionsField(section);
        QVERIFY(field);
        field->setText(typed);
        if (control == u"return"_s) {
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            QPushButton *button = panelActionsButton(section, control);
            QVERIFY(button);
            // A click on a disabled button does nothing, and the rows expecting no calls would
            // then pass without the input having been judged.
            QVERIFY(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(recorder.calls, calls);
        // The bookmarks section gives its reason in a label of its own, where the timer's goes
        // through setError and is already covered by the calls.
        if (kind == u"bookmarks"_s) {
            bool told = false;
            for (QLabel *label : section.findChildren<QLabel *>()) {
                told = told || label->text() == u"Enter a valid web address."_s;
            }
            QVERIFY(told);
        }
    }

    void calculateShowsTheResult()
    {
        OpenedPanel opened(u"calculator"_s);
        PanelActionsRecorder recorder;
        opened.panel->setOperations(&recorder);
        auto &section = opened.section<CalculatorSection>();
        // The parentheses decide the result: 6 × 3 = 18, where 2+4*3 would be 14. The second sum,
        // 7/2, shows that division keeps its fraction, and it goes through the button instead of
        // Return.
        section.inputField()->setText(u"(2+4)*3"_s);
        QTest::keyClick(section.inputField(), Qt::Key_Return);
        QCOMPARE(section.output(), u"18"_s);
        section.inputField()->setText(u"7/2"_s);
        QTest::mouseClick(panelActionsButton(section, u"Calculate"_s), Qt::LeftButton);
        QCOMPARE(section.output(), u"3.5"_s);
        // Calculating stays within the section and asks the panel for nothing.
        QVERIFY(recorder.calls.isEmpty());
    }
};

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PanelActionsTest)
#include "PanelActionsTest.moc"
