/*
 * Exercises the widget editor from outside: the tests build a WidgetEditor over an AppStore, work
 * its child controls, and check what reached the draft, the store or the keyring. Input changes
 * the draft at once, while the store changes when a save goes through, so the tests look at both
 * sides. Controls are found by object name, which for an option control is its option key, so
 * renaming a key in the form breaks these lookups. Many checks come as pairs, a data slot with
 * rows and a test slot that runs once per row. The last tests open the editor through ShellWindows
 * to check window size and replacement.
 */
#include "ui/editor/WidgetEditor.h"

#include "model/configuration/WidgetOption.h"
#include "platform/FilePicker.h"
#include "services/connection/Keychain.h"
#include "support/AnsweringFilePicker.h"
#include "support/TestStore.h"
#include "ui/editor/EditorDraft.h"
#include "ui/editor/EditorOptionFields.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/shell/ShellWindows.h"
#include "ui/theme/Theme.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <algorithm>

using namespace Qt::StringLiterals;

using EditorOptions = QMap<QString, QString>;
using EditorSection = EditorOptionFields::Section;

namespace {

// The editor's button that reads `text`, if there is one.
QPushButton *editorButton(const WidgetEditor &editor, const QString &text)
{
    // The search goes through the whole child tree and wants the exact text. A button whose text
    // changes during a save is therefore found under its current text and not under the other one;
    // the null result lets a caller test for that.
    for (QPushButton *button : editor.findChildren<QPushButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

} // namespace
// The macro specialises a Qt template, so it has to stand at global scope; that is why the unnamed
// namespace closes above and opens again below. It lets the section enum travel through a test
// data column.
Q_DECLARE_METATYPE(EditorOptionFields::Section)

namespace {

// The option controls of the form in order, by their option keys (and the connection form's
// buttons by their names).
QStringList editorControls(const WidgetEditor &editor)
{
    // Names come out in the order of the object tree, so the expected lists depend on the order in
    // which the form creates its children. Moving a row in the form means changing those lists
    // too.
    QStringList names;
    for (QWidget *child : editor.findChildren<QWidget *>()) {
        const bool control = qobject_cast<QLineEdit *>(child) || qobject_cast<QAbstractButton *>(child)
            || qobject_cast<QComboBox *>(child) || qobject_cast<QPlainTextEdit *>(child);
        // Controls without an object name are left out, and so is the title field, which is a line
        // edit like the others but holds no option. What remains can be compared with a plain list
        // of option keys.
        if (control && !child->objectName().isEmpty() && child->objectName() != "title"_L1) {
            names.append(child->objectName());
        }
    }
    return names;
}

QStringList editorTexts(const WidgetEditor &editor)
{
    QStringList texts;
    // Labels of any role end up here, such as headings, explanations, notes and field names. Tests
    // therefore ask whether a text is contained and do not compare the whole list.
    for (const QLabel *label : editor.findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    return texts;
}

template<typename Control>
Control *editorControl(const WidgetEditor &editor, const QString &key)
{
    // Gives null when no child has that name, and also when the child has another type. Tests use
    // the null to prove that a part has gone from the form, and the type to tell a picker from a
    // text field with the same key.
    return editor.findChild<Control *>(key);
}

void editorChoose(const WidgetEditor &editor, const QString &key, const QString &value)
{
    // A failed QVERIFY in here leaves just this helper; the calling test is marked as failed but
    // runs on. Since a choice may swap parts of the form, callers should look their controls up
    // again afterwards and keep no older pointers.
    auto *box = editorControl<QComboBox>(editor, key);
    QVERIFY(box);
    const int index = box->findData(value);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal is
    // sent by hand. The index is set first, so that a receiver reading the box sees the new value.
    Q_EMIT box->activated(index);
}

DockWidget editorWidget(const QString &kind, const EditorOptions &options = {})
{
    // The widget gets a random id and an empty title, and it is not put into the store. That is
    // enough for tests that look at the form and the draft; tests that save start from a widget
    // the store has added.
    return DockWidget { QUuid::createUuid(), kind, QString(), options };
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for the slot
// of the same name. A test that needs an editor declares its TestStore first, so the editor, which
// is destroyed in reverse order, goes before the store it refers to.
class WidgetEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The last row differs from the first by one capital letter and ends up in liveData, so
    // families are matched by case. liveData also takes families without a form of their own, such
    // as calendar.
    void choosesTheSectionByFamily_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<EditorSection>("section");
        QTest::newRow("clock") << u"clock"_s << EditorSection::clock;
        QTest::newRow("timer") << u"timer"_s << EditorSection::timer;
        QTest::newRow("weather") << u"weather"_s << EditorSection::weather;
        QTest::newRow("water") << u"water"_s << EditorSection::water;
        QTest::newRow("habit") << u"habit"_s << EditorSection::habit;
        QTest::newRow("notes") << u"notes"_s << EditorSection::notes;
        QTest::newRow("launcher") << u"launcher"_s << EditorSection::path;
        QTest::newRow("files") << u"files"_s << EditorSection::path;
        QTest::newRow("apps") << u"apps"_s << EditorSection::path;
        QTest::newRow("integration") << u"integration"_s << EditorSection::integration;
        QTest::newRow("calendar") << u"calendar"_s << EditorSection::liveData;
        QTest::newRow("native notes") << u"nativeNotes"_s << EditorSection::liveData;
        QTest::newRow("family in capitals") << u"Clock"_s << EditorSection::liveData;
    }

    void choosesTheSectionByFamily()
    {
        QFETCH(QString, family);
        QFETCH(EditorSection, section);
        // The section is worked out from the family text alone, so neither a store nor an editor
        // is needed here.
        QCOMPARE(EditorOptionFields::section(family), section);
    }

    // The controls column must match exactly, in order. An empty line column means that no
    // explanatory text is checked, not that the form shows none.
    void showsTheControlsOfTheKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("controls");
        QTest::addColumn<QString>("line");
        QTest::newRow("stopwatch") << u"stopwatch"_s << QStringList {} << QString();
        QTest::newRow("countdown") << u"timer"_s << QStringList { u"minutes"_s }
                                   << u"Changing the duration resets this timer."_s;
        QTest::newRow("pomodoro") << u"pomodoro"_s
                                  << QStringList { u"minutes"_s, u"shortBreak"_s, u"longBreak"_s,
                                                   u"cycleLength"_s, u"autoContinue"_s }
                                  << QString();
        QTest::newRow("posture") << u"posture"_s
                                 << QStringList { u"minutes"_s, u"standingMinutes"_s, u"autoContinue"_s,
                                                  u"remind"_s, u"interval"_s }
                                 << u"Notifications must also be enabled in Privacy settings."_s;
        QTest::newRow("exercise") << u"exercise"_s << QStringList { u"minutes"_s, u"remind"_s, u"interval"_s }
                                  << QString();
        QTest::newRow("today") << u"todayClock"_s << QStringList { u"city"_s, u"timezone"_s, u"zoneLabel"_s }
                               << QString();
        QTest::newRow("world clock list")
            << u"worldClockList"_s << QStringList { u"timezone"_s, u"zoneLabel"_s, u"zones"_s } << QString();
        QTest::newRow("weather")
            << u"weatherCurrent"_s << QStringList { u"city"_s }
            << u"Your selected city is sent to Open-Meteo for weather and forecast data."_s;
        QTest::newRow("water") << u"drinkWater"_s << QStringList { u"goal"_s, u"remind"_s, u"interval"_s }
                               << QString();
        QTest::newRow("habit") << u"habitTracker"_s << QStringList { u"habit"_s } << QString();
        QTest::newRow("note") << u"scratchNote"_s << QStringList { u"text"_s } << QString();
        QTest::newRow("recent files") << u"recentFiles"_s << QStringList { u"path"_s }
                                      << u"Use the widget's native file picker to choose apps or folders."_s;
        QTest::newRow("app launcher") << u"appLauncher"_s << QStringList { u"path"_s } << QString();
        // This kind gets a hint in place of a path field, unlike the recent files and app launcher
        // rows above, which both expect the path control.
        QTest::newRow("apps") << u"applications"_s << QStringList {}
                              << u"Use the widget panel to choose its contents."_s;
        QTest::newRow("calendar")
            << u"calendarWeek"_s << QStringList {}
            << u"This widget uses live local data. Its actions are available by clicking it in the dock."_s;
    }

    void showsTheControlsOfTheKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, controls);
        QFETCH(QString, line);
        TestStore test;
        WidgetEditor editor(test.create(), editorWidget(kind));
        QCOMPARE(editorControls(editor), controls);
        if (!line.isEmpty()) {
            // On failure the message lists the texts the form did show, separated by bars, so a
            // changed wording can be read from the test log.
            QVERIFY2(editorTexts(editor).contains(line), qPrintable(editorTexts(editor).join(u'|')));
        }
        // Showing the form stores nothing.
        QVERIFY(editor.draft().widget().options.isEmpty());
        // These kinds have no connection part and ask for 430; the forms with a connection part
        // are expected to ask for 635.
        QCOMPARE(editor.sizeHint().height(), 430);
    }

    // Rows differ by kind and by stored options, since both decide which parts appear. An empty
    // credentialTitle goes with the rows whose controls have no credential field, and it skips the
    // checks on that field's texts.
    void showsTheConnectionParts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<EditorOptions>("options");
        QTest::addColumn<QStringList>("controls");
        QTest::addColumn<QString>("credentialTitle");
        // The fields of a custom JSON connection, in form order. They are shared by the rows that
        // show that form, so a new field there is added once here.
        const QStringList json { u"endpoint"_s, u"field"_s, u"prefix"_s, u"suffix"_s, u"metricLabel"_s };
        const QString serviceTitle = u"Service credential \u00b7 optional"_s;
        const EditorOptions own { { u"endpoint"_s, u"https://own.example/v"_s } };
        QTest::newRow("usage, nothing stored")
            << u"claudePlanUsage"_s << EditorOptions {}
            << QStringList { u"connectionMode"_s, u"credential"_s, u"dashboard"_s }
            << u"Claude Code OAuth access token"_s;
        // No mode is stored in this row: the endpoint alone is enough to bring up the JSON fields.
        // The same kind with empty options, one row above, shows none of them.
        QTest::newRow("usage with an endpoint")
            << u"claudePlanUsage"_s << own
            << QStringList { u"connectionMode"_s } + json + QStringList { u"credential"_s, u"dashboard"_s }
            << u"Claude Code OAuth access token"_s;
        QTest::newRow("z.ai") << u"glmUsage"_s << EditorOptions {}
                              << QStringList { u"connectionMode"_s, u"region"_s, u"credential"_s,
                                               u"dashboard"_s }
                              << u"Coding plan API key"_s;
        QTest::newRow("shopify")
            << u"shopifyRevenue"_s << EditorOptions {}
            << QStringList { u"connectionMode"_s, u"shopifyReportMode"_s, u"shop"_s,
                             u"periodDays"_s,     u"credential"_s,        u"dashboard"_s }
            << u"API key or access token"_s;
        QTest::newRow("polar has no rows")
            << u"revenuePolar"_s << EditorOptions {}
            << QStringList { u"connectionMode"_s, u"credential"_s, u"dashboard"_s }
            << u"API key or access token"_s;
        // Here the field key belongs to the metric picker, while in the custom row below the same
        // key names a text field of the JSON group. Code that looks this control up must ask for
        // the right type.
        QTest::newRow("github") << u"analyticsGitHub"_s << EditorOptions {}
                                << QStringList { u"connectionMode"_s, u"repository"_s, u"field"_s,
                                                 u"credential"_s, u"dashboard"_s }
                                << serviceTitle;
        QTest::newRow("github contributions")
            << u"analyticsGitHubContributions"_s << EditorOptions {}
            << QStringList { u"connectionMode"_s, u"username"_s, u"credential"_s, u"dashboard"_s }
            << serviceTitle;
        QTest::newRow("github custom")
            << u"analyticsGitHub"_s << EditorOptions { { u"connectionMode"_s, u"custom"_s } }
            << QStringList { u"connectionMode"_s, u"githubTemplate"_s } + json
                + QStringList { u"credential"_s, u"dashboard"_s }
            << serviceTitle;
        QTest::newRow("stripe") << u"revenueStripe"_s << EditorOptions {}
                                << QStringList { u"connectionMode"_s, u"currency"_s, u"credential"_s,
                                                 u"dashboard"_s }
                                << serviceTitle;
        // With the installed account there is no credential to enter, so an executable field and
        // its chooser button take that place. Storing the custom mode, as in the next row, brings
        // the credential field back.
        QTest::newRow("codex") << u"codexUsage"_s << EditorOptions {}
                               << QStringList { u"connectionMode"_s, u"codexExecutable"_s, u"chooseCodex"_s,
                                                u"dashboard"_s }
                               << QString();
        QTest::newRow("codex custom")
            << u"codexUsageGauge"_s << EditorOptions { { u"connectionMode"_s, u"custom"_s } }
            << QStringList { u"connectionMode"_s } + json + QStringList { u"credential"_s, u"dashboard"_s }
            << serviceTitle;
        // An unknown kind has no native connection to offer, so the mode picker is missing and the
        // JSON fields stand there from the start.
        QTest::newRow("other kind") << u"notAKind"_s << EditorOptions {}
                                    << json + QStringList { u"credential"_s, u"dashboard"_s } << serviceTitle;
        // With this stored mode the form drops both the mode picker and the credential field, but
        // it keeps the JSON fields and the dashboard button.
        QTest::newRow("connected from the panel")
            << u"perplexityUsage"_s << EditorOptions { { u"connectionMode"_s, u"perplexitySession"_s } }
            << json + QStringList { u"dashboard"_s } << QString();
    }

    void showsTheConnectionParts()
    {
        QFETCH(QString, kind);
        QFETCH(EditorOptions, options);
        QFETCH(QStringList, controls);
        QFETCH(QString, credentialTitle);
        TestStore test;
        AnsweringFilePicker files;
        WidgetEditor editor(test.create(), editorWidget(kind, options), &files);
        QCOMPARE(editorControls(editor), controls);
        if (!credentialTitle.isEmpty()) {
            QVERIFY(editorTexts(editor).contains(credentialTitle));
            // Where the credential is kept, in the desktop's smaller caption size.
            const QList<QLabel *> labels = editor.findChildren<QLabel *>();
            const auto note = std::find_if(labels.cbegin(), labels.cend(), [](const QLabel *label) {
                return label->text().startsWith(u"Saved only to this computer"_s);
            });
            QVERIFY(note != labels.cend());
            // QFontInfo reports the font that is really used, whereas the label's own font would
            // report what was asked for.
            QCOMPARE(QFontInfo((*note)->font()).pixelSize(), 10);
            QCOMPARE((*note)->font().letterSpacing(), 0.0);
        }
        // Pickers may show a default, such as a connection mode, that is not stored. Comparing the
        // complete option map makes sure that opening the form did not write that default into the
        // draft.
        QCOMPARE(editor.draft().widget().options, options);
        QCOMPARE(editor.sizeHint().height(), 635);
    }

    void aChoiceSwapsTheParts()
    {
        TestStore test;
        WidgetEditor editor(test.create(), editorWidget(u"claudePlanUsage"_s));
        const QString explanation
            = u"Read Claude subscription usage windows using a Claude Code OAuth access token. "
              u"An Anthropic API key does not provide subscription usage."_s;
        QVERIFY(editorTexts(editor).contains(explanation));
        QCOMPARE(editorControl<QComboBox>(editor, u"connectionMode"_s)->currentText(), u"Account usage"_s);
        editorChoose(editor, u"connectionMode"_s, u"custom"_s);
        QVERIFY(!editorTexts(editor).contains(explanation));
        QVERIFY(editorControl<QLineEdit>(editor, u"endpoint"_s));
        // The credential title belongs to the kind and not to the mode, so it has to survive the
        // switch to custom.
        QVERIFY(editorTexts(editor).contains(u"Claude Code OAuth access token"_s));
        QCOMPARE(editor.draft().widget().options.value(u"connectionMode"_s), u"custom"_s);

        // An endpoint typed in custom mode stays while native mode is chosen again.
        QTest::keyClicks(editorControl<QLineEdit>(editor, u"endpoint"_s), u"https://own.example/v"_s);
        // An endpoint without a stored mode would bring up the custom form, as a row of the
        // connection parts test shows. Here native is stored explicitly and wins over the endpoint
        // that is still in the draft.
        editorChoose(editor, u"connectionMode"_s, u"native"_s);
        QVERIFY(!editorControl<QLineEdit>(editor, u"endpoint"_s));
        // The field is gone but its value is not, so switching back and forth loses nothing the
        // user typed.
        QCOMPARE(editor.draft().widget().options.value(u"endpoint"_s), u"https://own.example/v"_s);
    }

    // The connection form's rows 14 apart, each label 5 points above its field, the credential's
    // three lines 5 apart, and the prefix and suffix side by side at the default spacing.
    void theConnectionFormKeepsItsGaps()
    {
        TestStore test;
        WidgetEditor editor(test.create(),
                            editorWidget(u"analyticsGitHub"_s, { { u"connectionMode"_s, u"custom"_s } }));
        // Positions mean something once the layout has run, so the editor gets a fixed size, is
        // shown, and the test waits for the window to be exposed before it measures.
        editor.resize(510, 635);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The measured widgets have different parents, so their rectangles are first brought into
        // the editor's coordinates.
        const auto frame = [&](const QWidget *widget) {
            return QRect(widget->mapTo(&editor, QPoint()), widget->size());
        };
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A widget at top
        // 0 with height 20 has its bottom at 19; if the next one starts at 34, the gap is 34 - 19
        // - 1 = 14.
        const auto below = [&](const QWidget *upper, const QWidget *lower) {
            return frame(lower).top() - frame(upper).bottom() - 1;
        };
        const QWidget *endpoint = editorControl<QLineEdit>(editor, u"endpoint"_s);
        const QWidget *field = editorControl<QLineEdit>(editor, u"field"_s);
        const QWidget *prefix = editorControl<QLineEdit>(editor, u"prefix"_s);
        const QWidget *suffix = editorControl<QLineEdit>(editor, u"suffix"_s);
        const QWidget *credential = editorControl<QLineEdit>(editor, u"credential"_s);
        QVERIFY(endpoint && field && prefix && suffix && credential);

        // A field's parent is the group that holds the field with its label, so the gap between
        // rows is measured from group to group and not from field to field.
        QCOMPARE(below(endpoint->parentWidget(), field->parentWidget()), 14);
        const QLabel *endpointLabel = endpoint->parentWidget()->findChild<QLabel *>();
        QCOMPARE(below(endpointLabel, endpoint), 5);
        QCOMPARE(frame(suffix).left() - frame(prefix).right() - 1, Theme::defaultSpacing);
        QCOMPARE(frame(prefix).top(), frame(suffix).top());

        const QList<QLabel *> credentialLines = credential->parentWidget()->findChildren<QLabel *>();
        // The group holds the title above the field and the storage note below it. The next two
        // checks take the first and the last label for these, so a third label would need them
        // revised.
        QCOMPARE(credentialLines.size(), 2);
        QCOMPARE(below(credentialLines.first(), credential), 5);
        QCOMPARE(below(credential, credentialLines.last()), 5);
    }

    void theGitHubTemplateFillsTheForm()
    {
        TestStore test;
        WidgetEditor editor(test.create(),
                            editorWidget(u"analyticsGitHub"_s, { { u"connectionMode"_s, u"custom"_s } }));
        // The fields are looked up after the click, so the test holds whether the form fills them
        // in place or builds them anew. OWNER and REPOSITORY are literal text that the user
        // replaces.
        editorControl<QPushButton>(editor, u"githubTemplate"_s)->click();
        QCOMPARE(editorControl<QLineEdit>(editor, u"endpoint"_s)->text(),
                 u"https://api.github.com/repos/OWNER/REPOSITORY"_s);
        QCOMPARE(editorControl<QLineEdit>(editor, u"field"_s)->text(), u"stargazers_count"_s);
        QCOMPARE(editorControl<QLineEdit>(editor, u"metricLabel"_s)->text(), u"Repository stars"_s);
    }

    // The options column is both the input and the expected result: a picker may show a default,
    // but the draft must still hold exactly what was stored.
    void pickersShowTheirDefaultsWithoutStoringThem_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<EditorOptions>("options");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("region") << u"glmUsage"_s << EditorOptions {} << u"region"_s
                                << u"Global \u00b7 Z.ai"_s;
        QTest::newRow("metric") << u"analyticsGitHub"_s << EditorOptions {} << u"field"_s
                                << u"Unread notifications"_s;
        QTest::newRow("currency") << u"revenueStripe"_s << EditorOptions {} << u"currency"_s << u"USD"_s;
        QTest::newRow("shopify without address")
            << u"shopifyRevenue"_s << EditorOptions {} << u"shopifyReportMode"_s << u"Shopify Analytics"_s;
        // The stored endpoint is what turns the default report from analytics to order totals. The
        // native mode is stored with it because an endpoint alone can select the custom form, as
        // the stockQuote row shows.
        QTest::newRow("shopify with address") << u"shopifyRevenue"_s
                                              << EditorOptions { { u"connectionMode"_s, u"native"_s },
                                                                 { u"endpoint"_s, u"https://s.example/x"_s } }
                                              << u"shopifyReportMode"_s << u"Paid-order totals"_s;
        QTest::newRow("codex") << u"codexUsage"_s << EditorOptions {} << u"connectionMode"_s
                               << u"Installed Codex account"_s;
        QTest::newRow("direct with endpoint")
            << u"stockQuote"_s << EditorOptions { { u"endpoint"_s, u"https://s.example/x"_s } }
            << u"connectionMode"_s << u"Custom JSON metric"_s;
        // The expected text is taken from the machine that runs the test, so the row works in any
        // zone whose identifier the picker lists. Underscores are replaced because the picker
        // shows spaces: America/New_York reads America/New York.
        QTest::newRow("zone") << u"worldClockCity"_s << EditorOptions {} << u"timezone"_s
                              << QString::fromUtf8(QTimeZone::systemTimeZoneId()).replace(u'_', u' ');
        // A zone the picker does not know leaves it without a selection instead of falling back to
        // the system zone, and the stored text stays as it was.
        QTest::newRow("unknown zone")
            << u"worldClockCity"_s << EditorOptions { { u"timezone"_s, u"Mars/Base"_s } } << u"timezone"_s
            << QString();
    }

    void pickersShowTheirDefaultsWithoutStoringThem()
    {
        QFETCH(QString, kind);
        QFETCH(EditorOptions, options);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        TestStore test;
        WidgetEditor editor(test.create(), editorWidget(kind, options));
        auto *box = editorControl<QComboBox>(editor, key);
        QVERIFY(box);
        QCOMPARE(box->currentText(), shown);
        QCOMPARE(editor.draft().widget().options, options);
    }

    void togglesFollowTheirText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<EditorOptions>("options");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("on");
        const QString pomodoro = u"Automatically continue to the next phase"_s;
        const QString posture = u"Continue seated / standing cycles"_s;
        const QString remind = u"Remind me regularly"_s;
        QTest::newRow("pomodoro, absent")
            << u"pomodoro"_s << EditorOptions {} << u"autoContinue"_s << pomodoro << false;
        // The default for a missing key depends on the kind: the same autoContinue key is on for
        // posture and off for pomodoro.
        QTest::newRow("posture, absent")
            << u"posture"_s << EditorOptions {} << u"autoContinue"_s << posture << true;
        QTest::newRow("posture, false") << u"posture"_s << EditorOptions { { u"autoContinue"_s, u"false"_s } }
                                        << u"autoContinue"_s << posture << false;
        QTest::newRow("remind, absent")
            << u"drinkWater"_s << EditorOptions {} << u"remind"_s << remind << false;
        QTest::newRow("remind, true")
            << u"exercise"_s << EditorOptions { { u"remind"_s, u"true"_s } } << u"remind"_s << remind << true;
        QTest::newRow("capitals") << u"pomodoro"_s << EditorOptions { { u"autoContinue"_s, u"TRUE"_s } }
                                  << u"autoContinue"_s << pomodoro << false;
        // Posture is on when the key is missing, so this row shows that a stored text other than
        // true, here the digit 1, means off and does not fall back to the default. The capitals
        // row shows that case counts as well.
        QTest::newRow("digit") << u"posture"_s << EditorOptions { { u"autoContinue"_s, u"1"_s } }
                               << u"autoContinue"_s << posture << false;
    }

    // Each is the settings' switch beside its title, on the title's line.
    void togglesFollowTheirText()
    {
        QFETCH(QString, kind);
        QFETCH(EditorOptions, options);
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(bool, on);
        TestStore test;
        WidgetEditor editor(test.create(), editorWidget(kind, options));
        editor.show();
        auto *toggle = editorControl<SettingsSwitch>(editor, key);
        QVERIFY(toggle);
        QCOMPARE(toggle->accessibleName(), title);
        const QList<QLabel *> labels = toggle->parentWidget()->findChildren<QLabel *>();
        // The row widget holds just this one label, so the first label is sure to be the toggle's
        // title.
        QCOMPARE(labels.size(), 1);
        QLabel *name = labels.first();
        QCOMPARE(name->text(), title);
        // The buddy link ties the title to the switch, so a shortcut in the label's text would go
        // to the switch.
        QCOMPARE(name->buddy(), toggle);
        // The layout may settle after show() returns, so this check retries. Once it passes, the
        // vertical check can be made at once; that one allows 1 pixel because centres of even and
        // odd heights round differently.
        QTRY_VERIFY(toggle->geometry().left() >= name->geometry().right());
        QVERIFY(std::abs(toggle->geometry().center().y() - name->geometry().center().y()) <= 1);
        QCOMPARE(toggle->isChecked(), on);
        // Untouched, it writes nothing; each press stores its new state.
        QCOMPARE(editor.draft().widget().options, options);
        toggle->click();
        // The first press always turns the starting state around: a posture toggle that is on by
        // default goes from no stored key to false, and the second press stores true. The default
        // is then written out and the key is not removed again.
        QCOMPARE(editor.draft().widget().options.value(key), on ? u"false"_s : u"true"_s);
        toggle->click();
        QCOMPARE(editor.draft().widget().options.value(key), on ? u"true"_s : u"false"_s);
    }

    void fieldsStoreWhatWasTyped()
    {
        TestStore test;
        // The zone label is stored as an empty text, so the field stays empty and Local appears as
        // a placeholder that is never part of the value.
        WidgetEditor editor(
            test.create(),
            editorWidget(u"worldClockList"_s, { { u"zoneLabel"_s, u""_s }, { u"zones"_s, u"UTC"_s } }));
        auto *label = editorControl<QLineEdit>(editor, u"zoneLabel"_s);
        QCOMPARE(label->text(), QString());
        QCOMPARE(label->placeholderText(), u"Local"_s);
        auto *zones = editorControl<QLineEdit>(editor, u"zones"_s);
        zones->selectAll();
        QTest::keyClick(zones, Qt::Key_Backspace);
        // Cleared, the key stays with the empty text.
        QCOMPARE(editor.draft().widget().options.value(u"zones"_s, u"absent"_s), QString());
        QTest::keyClicks(zones, u" Europe/Oslo , Asia/Tokyo"_s);
        // Typed text goes into the draft as it is, with its leading space and the spaces around
        // the comma. Tidying belongs to the save, as the refused save test shows with its list of
        // coins.
        QCOMPARE(editor.draft().widget().options.value(u"zones"_s), u" Europe/Oslo , Asia/Tokyo"_s);

        // Choosing a zone stores its identifier.
        auto *zone = editorControl<QComboBox>(editor, u"timezone"_s);
        // Items carry the zone identifier as data and a readable text beside it. Lookups and
        // stored values use the data, because the text has lost its underscores.
        const int oslo = zone->findData(u"Europe/Oslo"_s);
        QVERIFY(oslo >= 0);
        QCOMPARE(zone->itemText(oslo), u"Europe/Oslo"_s);
        QCOMPARE(zone->itemText(zone->findData(u"America/New_York"_s)), u"America/New York"_s);
        editorChoose(editor, u"timezone"_s, u"Europe/Oslo"_s);
        QCOMPARE(editor.draft().widget().options.value(u"timezone"_s), u"Europe/Oslo"_s);
    }

    void theCredentialFieldIsWriteOnly()
    {
        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = editorWidget(u"productivityLinear"_s);
        // The credential is stored before the editor opens, under the widget's id in capitals
        // without braces, followed by the host. The empty field below then shows that the editor
        // does not bring a stored secret back into the form.
        QCoro::waitFor(store.keychain().save(
            u"stored"_s, widget.id.toString(QUuid::WithoutBraces).toUpper() + u":api.linear.app"_s));
        WidgetEditor editor(store, widget);
        auto *secret = editorControl<QLineEdit>(editor, u"credential"_s);
        QCOMPARE(secret->text(), QString());
        QCOMPARE(secret->echoMode(), QLineEdit::Password);
        QVERIFY(!editor.draft().tokenChanged());
        QTest::keyClicks(secret, u"ab"_s);
        // Two characters are typed and both deleted, so the field looks as it did at the start.
        // The draft must still report a change, because a cleared credential is something else
        // than one the user never touched.
        QTest::keyClick(secret, Qt::Key_Backspace);
        QTest::keyClick(secret, Qt::Key_Backspace);
        QVERIFY(editor.draft().tokenChanged());
        QCOMPARE(editor.draft().token(), QString());
    }

    void theCodexChooserStoresTheChosenFile()
    {
        TestStore test;
        AnsweringFilePicker files;
        WidgetEditor editor(test.create(), editorWidget(u"codexUsage"_s), &files);
        // The picker has no answer yet, so this click stands for a cancelled dialog: the request
        // is recorded, for a file and modal, and the option key must not appear in the draft.
        editorControl<QPushButton>(editor, u"chooseCodex"_s)->click();
        QCOMPARE(files.requests.size(), 1);
        QVERIFY(!files.requests.first().directories);
        QVERIFY(files.requests.first().modal);
        QVERIFY(!editor.draft().widget().options.contains(u"codexExecutable"_s));
        files.answer = { u"/opt/tools/codex"_s };
        editorControl<QPushButton>(editor, u"chooseCodex"_s)->click();
        QCOMPARE(editor.draft().widget().options.value(u"codexExecutable"_s), u"/opt/tools/codex"_s);
        // The chosen path has to reach both the draft and the visible field, or the form would
        // show something other than what a save stores.
        QCOMPARE(editorControl<QLineEdit>(editor, u"codexExecutable"_s)->text(), u"/opt/tools/codex"_s);
    }

    void returnSavesAndEscapeDiscards()
    {
        TestStore test;
        AppStore &store = test.create();
        store.add(u"timer"_s);
        // A copy of the stored widget: it serves as the expected value after Escape and as the
        // starting point for both editors.
        const DockWidget timer = store.widgets().constLast();
        {
            WidgetEditor editor(store, timer);
            QSignalSpy closed(&editor, &WidgetEditor::closeRequested);
            // The typed 30 stays in the first editor's draft. The second editor starts from the
            // same timer, and its 4 is saved as 4, so nothing of the discarded text comes back.
            QTest::keyClicks(editorControl<QLineEdit>(editor, u"minutes"_s), u"30"_s);
            QTest::keyClick(editorControl<QLineEdit>(editor, u"minutes"_s), Qt::Key_Escape);
            QCOMPARE(closed.count(), 1);
            QCOMPARE(store.widgets().constLast(), timer);
        }
        WidgetEditor editor(store, timer);
        QSignalSpy closed(&editor, &WidgetEditor::closeRequested);
        QTest::keyClicks(editor.findChild<QLineEdit *>(u"title"_s), u"Tea"_s);
        QTest::keyClicks(editorControl<QLineEdit>(editor, u"minutes"_s), u"4"_s);
        QTest::keyClick(editorControl<QLineEdit>(editor, u"minutes"_s), Qt::Key_Return);
        // No credential was typed, so the save is done by the time the key event returns and the
        // count can be checked without waiting.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(store.widgets().constLast().title, u"Tea"_s);
        QCOMPARE(store.widgets().constLast().options.value(u"minutes"_s), u"4"_s);
    }

    void aRefusedSaveKeepsTheWindowOpen()
    {
        TestStore test;
        AppStore &store = test.create();
        store.add(u"cryptoWatchlist"_s);
        DockWidget coins = store.widgets().constLast();
        // This changes the local copy and not the store. The editor thus opens on values the store
        // does not hold, and a refused save must leave the store's configuration equal to the one
        // taken next.
        coins.options = { { u"coin"_s, u" bitcoin , ethereum,"_s }, { u"interval"_s, u"-5"_s } };
        const DockConfiguration before = store.config();
        WidgetEditor editor(store, coins);
        QSignalSpy closed(&editor, &WidgetEditor::closeRequested);
        editor.save();
        QCOMPARE(closed.count(), 0);
        QCOMPARE(editor.error(), u"Invalid numeric value for interval."_s);
        // The editor is never shown in this test, so isVisible() would be false for any child.
        // isVisibleTo() asks whether the label would appear if the editor were shown.
        QVERIFY(editor.findChild<QLabel *>(u"error"_s)->isVisibleTo(&editor));
        QCOMPARE(store.config(), before);
        // The form shows what the save made of the draft so far.
        QCOMPARE(editorControl<QLineEdit>(editor, u"coin"_s)->text(), u"bitcoin,ethereum"_s);
        // The mode was not among the options given to the editor; the attempted save has written
        // the default into the draft.
        QCOMPARE(editor.draft().widget().options.value(u"connectionMode"_s), u"native"_s);
        // The message stays while the user edits, until the next attempt.
        QTest::keyClicks(editorControl<QLineEdit>(editor, u"coin"_s), u",solana"_s);
        QCOMPARE(editor.error(), u"Invalid numeric value for interval."_s);
    }

    // In a window too short for the form, a refused save scrolls its message into sight.
    void aRefusedSaveShowsItsMessage()
    {
        TestStore test;
        AppStore &store = test.create();
        store.add(u"cryptoWatchlist"_s);
        DockWidget coins = store.widgets().constLast();
        coins.options = { { u"coin"_s, u"bitcoin"_s }, { u"interval"_s, u"-5"_s } };
        WidgetEditor editor(store, coins);
        editor.resize(510, 260);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const auto *scroll = editor.findChild<QScrollArea *>();
        const QLabel *error = editor.findChild<QLabel *>(u"error"_s);
        QVERIFY(scroll && error);
        // The label's rectangle is moved into viewport coordinates and must lie completely inside
        // it. A message cut off at the edge does not count as seen.
        const auto inSight = [&] {
            const QRect shown(error->mapTo(scroll->viewport(), QPoint()), error->size());
            return error->isVisible() && scroll->viewport()->rect().contains(shown);
        };
        // Checked before the save as well, since otherwise a message that was in view from the
        // start would pass the test without any scrolling.
        QVERIFY(!inSight());
        editor.save();
        // Showing the message changes the layout, and the scrolling may follow a moment later, so
        // the check retries.
        QTRY_VERIFY(inSight());
        QCOMPARE(error->text(), u"Invalid numeric value for interval."_s);
    }

    // The store's message line holds what went wrong elsewhere: saving a widget leaves it be.
    void aSaveLeavesTheStoresMessageAlone()
    {
        TestStore test;
        AppStore &store = test.create();
        store.add(u"timer"_s);
        const QString elsewhere = u"Couldn\u2019t copy \u201cnotes.txt\u201d into \u201cArchive\u201d."_s;
        // The message is set before the save, so a save that succeeds and clears or replaces it
        // would be caught at the end.
        store.setError(elsewhere);
        WidgetEditor editor(store, store.widgets().constLast());
        QSignalSpy closed(&editor, &WidgetEditor::closeRequested);
        QTest::keyClicks(editor.findChild<QLineEdit *>(u"title"_s), u"Tea"_s);
        editor.save();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(store.widgets().constLast().title, u"Tea"_s);
        QCOMPARE(store.error(), std::optional(elsewhere));
    }

    void aSavedConnectedWidgetIsFetchedAgain()
    {
        TestStore test;
        int loads = 0;
        // The replacement loader counts its calls and answers with an empty value, so no network
        // is involved. It is set before create() builds the store.
        test.environment.loaders.metric = [&loads](DockWidget) -> QCoro::Task<RemoteValue> {
            ++loads;
            co_return RemoteValue {};
        };
        AppStore &store = test.create();
        store.add(u"productivityLinear"_s);
        WidgetEditor editor(store, store.widgets().constLast());
        QTest::keyClicks(editorControl<QLineEdit>(editor, u"credential"_s), u"lin_api"_s);
        editor.save();
        // Writing the credential is asynchronous, so the test waits for the save to end before it
        // reads the widget back from the store.
        QTRY_VERIFY(!editor.isSaving());
        const DockWidget saved = store.widgets().constLast();
        // The test typed no endpoint; the save has to supply the service's own. Only the host is
        // compared, which leaves the path free to change.
        QCOMPARE(QUrl(saved.options.value(u"endpoint"_s)).host(), u"api.linear.app"_s);
        // The account is worked out from the saved widget and not from the one the editor opened
        // with, because the save has changed its options.
        QCOMPARE(QCoro::waitFor(store.keychain().read(Keychain::account(saved))), u"lin_api"_s);
        QTRY_COMPARE(loads, 1);
    }

    // The keyring answers in its own time: a refusal keeps the editor open with the store as it
    // was; a slow keyring leaves the editor usable, saying it is saving, and the widget reaches
    // the store only once its credential is in.
    void theKeyringAnswersInItsOwnTime()
    {
        TestStore test;
        AppStore &store = test.create();
        store.add(u"productivityLinear"_s);
        // Taken after the widget was added, so both later comparisons show that neither a refused
        // nor a waiting credential write has touched the stored configuration.
        const DockConfiguration before = store.config();
        WidgetEditor editor(store, store.widgets().constLast());
        QSignalSpy closed(&editor, &WidgetEditor::closeRequested);
        QTest::keyClicks(editorControl<QLineEdit>(editor, u"credential"_s), u"lin_api"_s);
        // Makes the keyring's write fail, so the save stops at the credential. The draft keeps the
        // typed text, which lets the second save below run without typing it again.
        test.credentials.fail(MemoryCredentialStore::Operation::Write, -4);
        editor.save();
        QTRY_VERIFY(!editor.isSaving());
        QCOMPARE(
            editor.error(),
            u"The keyring could not save the credential. Start or unlock your desktop's keyring (the Secret Service, such as GNOME Keyring or KWallet), then try again."_s);
        QCOMPARE(store.config(), before);
        QCOMPARE(closed.count(), 0);

        test.credentials.clearFailures();
        // From here on a credential operation waits until release(), which gives the test time to
        // look at the editor in the middle of a save.
        test.credentials.hold();
        editor.save();
        // The save returns while the keyring is still waiting, so the saving state and the
        // disabled button can be checked at once.
        QVERIFY(editor.isSaving());
        QPushButton *saving = editorButton(editor, u"Saving\u2026"_s);
        QVERIFY(saving && !saving->isEnabled());
        // Pressed again meanwhile, nothing more is written.
        QTest::keyClick(&editor, Qt::Key_Return);
        // One waiting operation after two attempts shows that the second press was ignored. A
        // second write would have made it two.
        QTRY_COMPARE(test.credentials.waiting(), 1);
        QCOMPARE(store.config(), before);
        QCOMPARE(closed.count(), 0);

        test.credentials.release();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(QUrl(store.widgets().constLast().options.value(u"endpoint"_s)).host(), u"api.linear.app"_s);
        // The button has its normal text again after the save. It is looked up anew by that text,
        // which it did not have while saving.
        QVERIFY(editorButton(editor, u"Save"_s));
    }

    void aRemovedWidgetClosesTheEditorUnchanged()
    {
        TestStore test;
        int loads = 0;
        test.environment.loaders.metric = [&loads](DockWidget) -> QCoro::Task<RemoteValue> {
            ++loads;
            co_return RemoteValue {};
        };
        AppStore &store = test.create();
        store.add(u"productivityLinear"_s);
        WidgetEditor editor(store, store.widgets().constLast());
        QSignalSpy closed(&editor, &WidgetEditor::closeRequested);
        // The widget is removed while its editor is open. The editor keeps its own copy, so
        // original() still gives the id after the store has forgotten it.
        store.remove(editor.original().id);
        // Taken after the removal, so the comparison below fails if the save puts the widget back
        // into the store.
        const DockConfiguration before = store.config();
        QTest::keyClicks(editorControl<QLineEdit>(editor, u"credential"_s), u"lin_api"_s);
        editor.save();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(store.config(), before);
        // A credential written for a removed widget would stay in the keyring with no widget to
        // use it, so no account may exist.
        QVERIFY(QCoro::waitFor(store.keychain().accounts()).isEmpty());
        // That something does not happen cannot be waited for, so the event loop gets 50
        // milliseconds in which a wrongly started fetch would raise the counter.
        QTest::qWait(50);
        QCOMPARE(loads, 0);
        QVERIFY(!store.remote().contains(editor.original().id));
    }

    void anUnknownKindGetsTheConnectionForm()
    {
        TestStore test;
        WidgetEditor editor(test.create(), editorWidget(u"notAKind"_s));
        // There is no display name for an unknown kind, so the heading falls back on the kind's
        // own text.
        QVERIFY(editorTexts(editor).contains(u"Edit notAKind"_s));
        QCOMPARE(editor.sizeHint(), QSize(510, 635));
    }

    // The window is as large as the editor's content: 510 by 430 points for a widget without a
    // connection, nothing below its buttons.
    void theWindowIsAsLargeAsTheContent()
    {
        TestStore test;
        AppStore &store = test.create();
        AnsweringFilePicker files;
        ShellWindows windows(store, files);
        windows.editWidget(editorWidget(u"cpu"_s));
        QWidget *window = windows.editorWindow();
        QVERIFY(window && window->isVisible());
        // Both the window and the editor inside it are measured. If the window were larger than
        // its content, the first check would fail; if the layout stretched or squeezed the editor,
        // the second would.
        QCOMPARE(window->size(), QSize(510, 430));
        const auto *editor = window->findChild<WidgetEditor *>();
        QCOMPARE(editor->size(), QSize(510, 430));
    }

    void oneEditorAtATime()
    {
        TestStore test;
        AppStore &store = test.create();
        AnsweringFilePicker files;
        ShellWindows windows(store, files);
        QSignalSpy opening(&windows, &ShellWindows::editorOpening);
        windows.editWidget(store.widgets().value(0));
        // The guarded pointer turns null when the window is destroyed, which lets the test see the
        // end of the first window without touching freed memory.
        QPointer<QWidget> first = windows.editorWindow();
        QVERIFY(first && first->isVisible());
        windows.editWidget(store.widgets().value(1));
        QCOMPARE(opening.count(), 2);
        QVERIFY(windows.editorWindow() != first);
        // The old window may be deleted later from the event loop, so its end is awaited, while
        // the new window must already be in place before that.
        QTRY_VERIFY(!first);
        QCOMPARE(windows.editorWindow()->findChild<WidgetEditor *>()->original(), store.widgets().value(1));
    }
};

// Creates the QApplication that widgets need and runs the slots. The generated moc file is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(WidgetEditorTest)
#include "WidgetEditorTest.moc"
