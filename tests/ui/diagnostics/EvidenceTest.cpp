/*
 * Tests the diagnostic run that draws the program's views as pictures and reports facts about the
 * machine and the build as JSON. Most tests call the Diagnostics functions in this process. The
 * sequence test gives renderEvidence() a callback that draws no files but records each view in a
 * Drawn through inspect(), and then checks the records. The last two tests start the real
 * executable and read its report, its picture files and its exit code. Both routes are held to the
 * order from expectedNames(), whose first seven names are the core pictures, so a picture added to
 * or moved in the run has to be changed there too.
 */
#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetGroup.h"
#include "model/common/DataPaths.h"
#include "model/common/JsonWriter.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/icons/AssetStore.h"
#include "services/system/SystemMetrics.h"
#include "services/updates/UpdateInstallability.h"
#include "store/AppStore.h"
#include "support/MemoryAudioDevices.h"
#include "support/PrivatePulseServer.h"
#include "ui/audio/ApplicationAudioPanel.h"
#include "ui/diagnostics/EvidenceRenders.h"
#include "ui/diagnostics/EvidenceRun.h"
#include "ui/diagnostics/EvidenceStore.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/dock/DockView.h"
#include "ui/editor/WidgetEditor.h"
#include "ui/library/WidgetLibraryView.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/ServiceDetailsView.h"
#include "ui/settings/OnboardingView.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/MenuBarPanelView.h"
#include "ui/theme/SymbolCatalog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// What the sequence handed the renderer for one picture, read off the view as it was then.
struct Drawn
{
    // The picture's name without ".png"; its prefix, such as "panel-" or "editor-", decides which
    // checks the sequence test applies.
    QString name;
    // The size the sequence asked for, cut to whole pixels, not the size of the view.
    QSize size;
    ColorScheme scheme = ColorScheme::dark;
    // The view's type, and what it shows.
    QString view;
    // Holds the onboarding step, the settings section, the library category or the sentence of the
    // audio panel, depending on the view. It stays empty for the others.
    QString shown;
    // The widget a panel or an editor is for, and the last widget of the store's active profile.
    QUuid widget;
    QString kind;
    // Null while the store has no widgets. A panel picture must have this same id in widget, which
    // shows that it was drawn for the widget added last.
    QUuid lastInStore;
    // The two appearance options are copied at the time of the picture because the sequence
    // changes them before its last pictures.
    QString iconStyle;
    bool reducedTransparency = false;
    RemoteValue fixture;
    // The buttons an editor holds, by their text.
    QStringList buttons;
    // The rows a capture of the view draws in, and the height the view itself asks for.
    int firstDrawnRow = -1;
    // Both rows stay at -1 when the view is no menu panel or when its capture is fully
    // transparent.
    int lastDrawnRow = -1;
    int ownHeight = 0;
};

// Copies what the tests need while the callback runs, since the store goes on changing with later
// pictures. The first type that matches decides the branch, and a view that matches none leaves
// the view field empty, which fails the checks by name later on.
Drawn inspect(AppStore &store, QWidget &view, const QString &name, double width, double height,
              ColorScheme scheme)
{
    // The braces fill the first three members in their declared order, so name, size and scheme
    // must stay at the top of Drawn.
    Drawn drawn { name, QSize(int(width), int(height)), scheme };
    // constLast() needs a list that is not empty, hence the null id for a store without widgets.
    drawn.lastInStore = store.widgets().isEmpty() ? QUuid() : store.widgets().constLast().id;
    drawn.iconStyle = store.config().desktopOptions().appIconStyle;
    drawn.reducedTransparency = store.config().desktopOptions().reduceTransparency;
    // For this chain the view itself must be of the given type, except for the menu panel and the
    // service details, which may also sit inside a container.
    if (auto *onboarding = qobject_cast<OnboardingView *>(&view)) {
        drawn.view = u"onboarding"_s;
        drawn.shown = QString::number(onboarding->step());
    } else if (auto *settings = qobject_cast<SettingsView *>(&view)) {
        drawn.view = u"settings"_s;
        drawn.shown = settings->section();
    } else if (const auto *menu = qobject_cast<MenuBarPanelView *>(&view)
                   ? qobject_cast<MenuBarPanelView *>(&view)
                   : view.findChild<MenuBarPanelView *>()) {
        drawn.view = u"menu"_s;
        // The height the panel wants, which can be less than the picture's; the sequence test
        // works out from it where the panel has to lie.
        drawn.ownHeight = menu->sizeHint().height();
        // The view is captured here a second time, apart from the sequence's own drawing, because
        // the position of the panel inside its container can be read only from pixels.
        const QImage picture
            = captureOffscreen(view, width, height, 1, scheme, std::chrono::milliseconds(0), true);
        // Finds the first and last row with a pixel that is not fully transparent. One such pixel
        // settles a row, so the inner loop stops there. If rows 60 to 459 are drawn, the first is
        // set once at 60 and the last moves on until 459.
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(picture.pixel(x, y)) != 0) {
                    drawn.firstDrawnRow = drawn.firstDrawnRow < 0 ? y : drawn.firstDrawnRow;
                    drawn.lastDrawnRow = y;
                    break;
                }
            }
        }
    } else if (auto *library = qobject_cast<WidgetLibraryView *>(&view)) {
        drawn.view = u"library"_s;
        drawn.shown = library->category();
    } else if (qobject_cast<DockView *>(&view)) {
        drawn.view = u"dock"_s;
    } else if (auto *panel = qobject_cast<WidgetPanel *>(&view)) {
        drawn.view = u"panel"_s;
        drawn.widget = panel->widget().id;
        drawn.kind = panel->widget().kind;
        // What the per-app volume panel says: its sentence without a sound server, or that no app
        // plays.
        if (const auto *audio = panel->findChild<ApplicationAudioPanel *>()) {
            // At most one sentence is kept; if both labels were visible, the empty label would win
            // because it comes second. The test is visibility relative to the panel, as the panel
            // need not be shown on a screen.
            for (const QLabel *label : { audio->gateLabel(), audio->emptyLabel() }) {
                if (label->isVisibleTo(audio)) {
                    drawn.shown = label->text();
                }
            }
        }
    } else if (auto *editor = qobject_cast<WidgetEditor *>(&view)) {
        drawn.view = u"editor"_s;
        drawn.widget = editor->original().id;
        drawn.kind = editor->original().kind;
        // The search goes through all levels below the editor, so buttons inside nested forms are
        // found too.
        for (const QPushButton *button : editor->findChildren<QPushButton *>()) {
            drawn.buttons.append(button->text());
        }
    } else if (auto *details = view.findChild<ServiceDetailsView *>()) {
        // Comes last so that a widget panel holding such a details view is recorded as a panel and
        // not as a fixture.
        drawn.view = u"fixture"_s;
        drawn.fixture = details->value();
    }
    return drawn;
}

// The order counts: the sequence must draw the panels and add their widgets in just this order.
// The first four kinds also fill the store before the sequence test starts. With 32 kinds here and
// nine service kinds, a run adds 41 widgets.
const QStringList panelKinds {
    u"quickTodo"_s,
    u"calculator"_s,
    u"timer"_s,
    u"weatherCurrent"_s,
    u"analyticsGitHub"_s,
    u"pomodoro"_s,
    u"habitTracker"_s,
    u"notesLatest"_s,
    u"mailLatest"_s,
    u"phoneQuickContacts"_s,
    u"voiceMemo"_s,
    u"converter"_s,
    u"topApps"_s,
    u"nowPlayingMini"_s,
    u"audioOutput"_s,
    u"microphoneMute"_s,
    u"systemQuickToggles"_s,
    u"backgroundSound"_s,
    u"keyboardCleaner"_s,
    u"wallpaper"_s,
    u"externalBattery"_s,
    u"temperature"_s,
    u"processTopApps"_s,
    u"appSwitcher"_s,
    u"appVolume"_s,
    u"exercise"_s,
    u"dubShortener"_s,
    u"backgroundSounds"_s,
    u"posture"_s,
    u"zoomMeeting"_s,
    u"calendarMeetingDetail"_s,
    u"nowPlayingYouTubeVideo"_s,
};

// The pictures of a whole run, in order: the seven core ones, then the 81 others.
QStringList expectedNames()
{
    // These seven must stay in front, as the tests split the list with first(7) and mid(7). The
    // rest adds up as 8 settings sections, 20 library categories, 1 light picture, 32 panels, 12
    // provider and editor pictures, 3 more providers and 5 at the end, which makes 81.
    QStringList names { u"onboarding-welcome"_s,
                        u"onboarding-layout"_s,
                        u"onboarding-complete"_s,
                        u"settings"_s,
                        u"menu-bar-panel"_s,
                        u"widget-library"_s,
                        u"dock"_s };
    // The general section has no name of its own here, since the plain "settings" picture already
    // shows it.
    for (const char *section :
         { "layout", "screens", "dock", "profiles", "appearance", "shortcuts", "privacy", "about" }) {
        names.append(u"settings-"_s + QLatin1StringView(section));
    }
    for (const char *category :
         { "social", "finance",  "commerce",  "stocks", "crypto", "ai",     "analytics",
           "clocks", "calendar", "reminders", "tasks",  "phone",  "media",  "photos",
           "system", "weather",  "mail",      "notes",  "apps",   "folders" }) {
        names.append(u"library-"_s + QLatin1StringView(category));
    }
    names.append(u"settings-light"_s);
    for (const QString &kind : panelKinds) {
        names.append(u"panel-"_s + kind);
    }
    // Each kind gives two names in a row, the provider panel and then its editor. The sequence
    // test relies on this when it compares an editor's widget with that of the panel just before
    // it.
    for (const char *kind : { "shopifyOverview", "analyticsGitHubOverview", "codexUsageGauge", "gmailLatest",
                              "dropbox", "socialTikTok" }) {
        names << u"provider-"_s + QLatin1StringView(kind) << u"editor-"_s + QLatin1StringView(kind);
    }
    // These kinds are drawn as a panel without an editor, so they add three names and not six.
    for (const char *kind : { "geminiAPIUsage", "analyticsClaudeCodeStatus", "perplexityUsage" }) {
        names.append(u"provider-"_s + QLatin1StringView(kind));
    }
    // The last two pictures need changed appearance options, and standing at the end they leave
    // the pictures before them unaffected.
    names << u"fixture-quota"_s << u"fixture-commerce"_s << u"fixture-notifications"_s
          << u"library-apps-monochrome"_s << u"dock-reduced-transparency"_s;
    return names;
}

// Gives the lines a successful run reports, in the same order as the names.
QStringList pngNames(const QStringList &names)
{
    QStringList files;
    for (const QString &name : names) {
        files.append(name + u".png"_s);
    }
    return files;
}

// A missing key or a value that is no array gives an empty list, and an item that is no string
// gives an empty string. A malformed report therefore fails the comparison that follows instead of
// stopping here.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        list.append(item.toString());
    }
    return list;
}

} // namespace

// The slots run in the order they are declared, and each sets up its own store, folders or
// process, so none depends on the result of another. folders_data() supplies the rows for
// folders().
class EvidenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evidenceStoreIsPlain();
    void sequenceOnAFullStore();
    void folders_data();
    void folders();
    void missingPicturesAndSymbols();
    void audio();
    void soundsAndUpdates();
    void wholeRun();
    void outputThatCannotBeMade();
};

// The evidence store is a plain diagnostic store at the frozen instant: no made-up events,
// reminders or readings, and widgets added to it are not refreshed.
void EvidenceTest::evidenceStoreIsPlain()
{
    const Diagnostics::EvidenceStore evidence;
    AppStore &store = evidence.store();
    // The other checks rest on this: a diagnostic store is what keeps the run from fetching or
    // refreshing.
    QVERIFY(store.isDiagnostic());
    // The pictures and the clipboard history are the user's own, whatever folder the store uses.
    QCOMPARE(store.assets().root(), AppStore::defaultStorageDirectory());
    QCOMPARE(store.clipboard().root(), AppStore::defaultStorageDirectory());
    QCOMPARE(store.now(), QDateTime(QDate(2026, 9, 10), QTime(16, 9), Qt::UTC));
    // It read the machine once as it was made.
    QVERIFY(store.system().snapshot().memoryTotal > 0);
    // Events, reminders and readings are checked before and after widgets are added, so that a
    // later entry can be put down to the adding.
    QVERIFY(store.events().isEmpty());
    QVERIFY(store.reminders().isEmpty());
    QCOMPARE(store.calendarMessage(), u"Enable Calendar access to see your events."_s);
    QCOMPARE(store.reminderMessage(), u"Enable Reminders access to see your reminders."_s);
    // Three kinds that would show weather, a meeting and reminders, and so would have reason to
    // ask for data.
    for (const QString &kind : { u"weatherCurrent"_s, u"calendarMeetingDetail"_s, u"remindersToday"_s }) {
        store.add(kind);
    }
    // The wait runs the event loop, so that a refresh queued by add() would get its turn before
    // the lists are checked again.
    QTest::qWait(100);
    QVERIFY(store.events().isEmpty() && store.reminders().isEmpty());
    QVERIFY(store.remote().isEmpty());
}

// Runs the whole sequence in this process with a callback in place of the file writer, then checks
// the returned lines, the widgets left in the store and each recorded view.
void EvidenceTest::sequenceOnAFullStore()
{
    const Diagnostics::EvidenceStore evidence;
    AppStore &store = evidence.store();
    // Twenty widgets already there, some of the very kinds the panels are drawn for.
    for (int i = 0; i < 20; ++i) {
        // The index runs 0, 1, 2, 3 and starts again, so quickTodo, calculator, timer and
        // weatherCurrent are added five times each. A sequence that looked up its widget by kind
        // alone could then pick an old one.
        store.add(panelKinds.at(i % 4));
    }
    // Counted and not taken to be twenty, so that widgets the store already had do not matter.
    const qsizetype before = store.widgets().size();

    QList<Drawn> drawn;
    // What the callback returns for a picture is what appears in the lines, so returning the file
    // name stands for a picture that was written.
    const Diagnostics::EvidenceLines lines = Diagnostics::renderEvidence(
        store,
        [&](QWidget &view, const QString &name, double width, double height, ColorScheme scheme) -> QString {
            // Everything has to be read inside the callback, while the view and the store are in
            // the state of this picture.
            drawn.append(inspect(store, view, name, width, height, scheme));
            return name + u".png"_s;
        });

    const QStringList names = expectedNames();
    QCOMPARE(lines.core, pngNames(names.first(7)));
    QCOMPARE(lines.additional, pngNames(names.mid(7)));
    // The literal counts hold the total fixed even if expectedNames() and the sequence were
    // changed together.
    QCOMPARE(lines.additional.size(), 81);
    QCOMPARE(drawn.size(), 88);

    // The store gained one widget per panel and service kind, 41 in kind order.
    const QList<DockWidget> widgets = store.widgets();
    // 32 panel kinds and nine service kinds, one widget each; drawing an editor adds none.
    QCOMPARE(widgets.size(), before + 41);
    QStringList addedKinds;
    // New widgets go to the end of the list, so everything from the old size onwards was added by
    // the run.
    for (const DockWidget &widget : widgets.mid(before)) {
        addedKinds.append(widget.kind);
    }
    QCOMPARE(addedKinds, panelKinds + Diagnostics::Evidence::serviceKinds());

    // Carries the widget of the latest panel over to the next picture, where an editor must be
    // working on that same widget.
    QUuid lastPanel;
    for (const Drawn &picture : drawn) {
        // Comparing two truth values checks both directions: the light picture is light, and no
        // other one is.
        QCOMPARE(picture.scheme == ColorScheme::light, picture.name == u"settings-light"_s);
        if (picture.name.startsWith(u"panel-"_s) || picture.name.startsWith(u"provider-"_s)) {
            // The widget just added, not an earlier one of the same kind.
            QCOMPARE(picture.view, u"panel"_s);
            QCOMPARE(picture.widget, picture.lastInStore);
            // The part after the first hyphen is the kind, so "panel-timer" gives "timer".
            QCOMPARE(picture.kind, picture.name.section(u'-', 1));
            // Widget panels get a picture 520 high and service panels one of 650, both 390 wide.
            QCOMPARE(picture.size, QSize(390, picture.name.startsWith(u"panel-"_s) ? 520 : 650));
            lastPanel = picture.widget;
        } else if (picture.name.startsWith(u"editor-"_s)) {
            QCOMPARE(picture.view, u"editor"_s);
            QCOMPARE(picture.widget, lastPanel);
            QCOMPARE(picture.kind, picture.name.section(u'-', 1));
            QCOMPARE(picture.size, QSize(510, 635));
            // Drawn as its window shows it, the open panel's button included.
            if (picture.kind == u"codexUsageGauge"_s) {
                // The three dots are the single ellipsis character, so the text has to match the
                // button's label exactly.
                QVERIFY2(picture.buttons.contains(u"Choose Codex Executable\u2026"_s),
                         qPrintable(picture.buttons.join(u", "_s)));
            }
        } else if (picture.name.startsWith(u"onboarding-"_s)) {
            QCOMPARE(picture.view, u"onboarding"_s);
            QCOMPARE(picture.size, QSize(580, 560));
        } else if (picture.name.startsWith(u"settings"_s)) {
            QCOMPARE(picture.view, u"settings"_s);
            QCOMPARE(picture.size, QSize(868, 610));
            // "settings-dock" gives "dock", while plain "settings" gives an empty text and
            // "settings-light" gives "light"; the last two both stand for the general section.
            const QString section = picture.name.section(u'-', 1);
            // Compared in lower case because the picture names are, whatever case the view uses
            // for its sections.
            QCOMPARE(picture.shown.toLower(),
                     section.isEmpty() || section == u"light"_s ? u"general"_s : section);
        } else if (picture.name.startsWith(u"library-"_s) || picture.name == u"widget-library"_s) {
            QCOMPARE(picture.view, u"library"_s);
            QCOMPARE(picture.size, QSize(820, 620));
            // The icon style turns monochrome only for the last library picture.
            QCOMPARE(picture.iconStyle == u"monochrome"_s, picture.name == u"library-apps-monochrome"_s);
        } else if (picture.name.startsWith(u"dock"_s)) {
            QCOMPARE(picture.view, u"dock"_s);
            QCOMPARE(picture.size, QSize(960, 84));
            // The picture with reduced transparency comes after the monochrome library picture and
            // keeps that icon style, so both options are expected to differ here and in no other
            // dock picture.
            const bool changed = picture.name == u"dock-reduced-transparency"_s;
            QCOMPARE(picture.reducedTransparency, changed);
            QCOMPARE(picture.iconStyle == u"monochrome"_s, changed);
        } else if (picture.name.startsWith(u"fixture-"_s)) {
            QCOMPARE(picture.view, u"fixture"_s);
            QCOMPARE(picture.size, QSize(390, 250));
        } else {
            // What matches no prefix above can only be the menu panel; any unexpected name fails
            // here.
            QCOMPARE(picture.name, u"menu-bar-panel"_s);
            QCOMPARE(picture.view, u"menu"_s);
            QCOMPARE(picture.size, QSize(312, 520));
            // The panel as high as its content, in the middle; nothing drawn above or below it.
            const int top = (520 - picture.ownHeight) / 2;
            // A panel 400 high would start at row (520 - 400) / 2 = 60 and end at row 459. One row
            // of difference is allowed, as an odd remainder cannot be halved evenly.
            QVERIFY2(std::abs(picture.firstDrawnRow - top) <= 1, qPrintable(QString::number(picture.firstDrawnRow)));
            QVERIFY2(std::abs(picture.lastDrawnRow - (top + picture.ownHeight - 1)) <= 1,
                     qPrintable(QString::number(picture.lastDrawnRow)));
        }
    }
    // The name must be among the recorded ones, since the search result is dereferenced at once.
    // The comparisons of the returned lines above have already made sure of that for the expected
    // names.
    const auto shown = [&drawn](const QString &name) {
        return *std::find_if(drawn.cbegin(), drawn.cend(),
                             [&name](const Drawn &picture) { return picture.name == name; });
    };
    QCOMPARE(shown(u"widget-library"_s).shown, u"All Widgets"_s);
    QCOMPARE(shown(u"library-apps"_s).shown, u"Apps"_s);
    QCOMPARE(shown(u"library-apps-monochrome"_s).shown, u"Apps"_s);
    QCOMPARE(shown(u"library-folders"_s).shown, u"Folders"_s);
    // inspect() stores the step number as text, hence the string.
    QCOMPARE(shown(u"onboarding-complete"_s).shown, u"2"_s);
    // Drawn as the panel is with its sound server, whether or not one answered this run.
    QCOMPARE(shown(u"panel-appVolume"_s).shown,
             u"No apps are playing audio. Start playback, then refresh."_s);

    // The fixtures: a quota with two windows, three commerce figures and two notifications.
    const RemoteValue quota = shown(u"fixture-quota"_s).fixture;
    // The 80% remaining agrees with the five-hour window below, of which 20 are used.
    QCOMPARE(quota.value, std::optional<QString>(u"80%"_s));
    QCOMPARE(quota.subtitle, u"Remaining"_s);
    QCOMPARE(quota.symbol, u"cloud.sun.fill"_s);
    QVERIFY(!quota.loading && !quota.failed && quota.metrics.isEmpty() && quota.rows.isEmpty());
    QCOMPARE(quota.usageWindows.size(), 2);
    const UsageWindow five = quota.usageWindows.at(0);
    QCOMPARE(five.id, u"five"_s);
    QCOMPARE(five.label, u"5 hours"_s);
    QCOMPARE(five.used, 20.0);
    // Five hours of 60 minutes make 300; the week below is 7 x 24 x 60 = 10080 minutes.
    QCOMPARE(five.durationMinutes, std::optional<double>(300));
    QCOMPARE(five.resetsAt, std::optional<QDateTime>(QDateTime(QDate(2026, 9, 10), QTime(20, 0), Qt::UTC)));
    const UsageWindow week = quota.usageWindows.at(1);
    QCOMPARE(week.id, u"week"_s);
    QCOMPARE(week.label, u"7 days"_s);
    QCOMPARE(week.used, 62.0);
    QCOMPARE(week.durationMinutes, std::optional<double>(10080));
    // The weekly window has no reset time, so the fixture covers a window with one and a window
    // without.
    QVERIFY(!week.resetsAt);
    // Read when it was built, not at the frozen instant.
    QVERIFY(qAbs(quota.updated.secsTo(QDateTime::currentDateTimeUtc())) < 600);

    const RemoteValue commerce = shown(u"fixture-commerce"_s).fixture;
    QVERIFY(!commerce.value);
    QCOMPARE(commerce.subtitle, u"Fixture"_s);
    // The figures fit together: 12,450 divided by 89 orders is 139.89 after rounding.
    QCOMPARE(commerce.metrics,
             (QList<ServiceMetric> { { u"Sales"_s, u"$12,450"_s },
                                     { u"Orders"_s, u"89"_s },
                                     { u"Average order"_s, u"$139.89"_s } }));
    QVERIFY(commerce.rows.isEmpty() && commerce.usageWindows.isEmpty());

    const RemoteValue notifications = shown(u"fixture-notifications"_s).fixture;
    QVERIFY(!notifications.value);
    // The rows are compared as whole values, so their order, their ids and the empty last field
    // count as well.
    QCOMPARE(notifications.rows,
             (QList<ServiceRow> {
                 { u"1"_s, u"Pull request ready for review"_s, u"example/app \u00b7 Review requested"_s,
                   std::nullopt },
                 { u"2"_s, u"Build failed"_s, u"Example repository \u00b7 CI activity"_s, std::nullopt } }));
    QVERIFY(notifications.metrics.isEmpty() && notifications.usageWindows.isEmpty());
}

void EvidenceTest::folders_data()
{
    // The column names must be the same as the variables fetched in folders(), and their types
    // must match.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");
    QTest::newRow("none") << QStringList { "halvorn", "--diagnose" } << QString();
    QTest::newRow("given") << QStringList { "halvorn", "--diagnose", "--output", "a" } << u"a"_s;
    QTest::newRow("last") << QStringList { "halvorn", "--diagnose", "--output" } << QString();
    // When the option is given twice, the first folder wins. In the row before, the option stands
    // last without a value and counts as not given.
    QTest::newRow("twice") << QStringList { "halvorn", "--output", "a", "--diagnose", "--output", "b" }
                           << u"a"_s;
}

void EvidenceTest::folders()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    // A private runtime folder for this row, closed to other users as a runtime folder has to be;
    // the result can then be compared with a known path.
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString chosen = Diagnostics::evidenceFolder(arguments);
    // The variable is put back before the first comparison, because a failing QCOMPARE leaves the
    // function at once and would pass the changed value on to later tests.
    qputenv("XDG_RUNTIME_DIR", old);
    // Without a folder of its own, the run writes into this user's private folder.
    QCOMPARE(chosen, folder.isEmpty() ? runtime.filePath(u"Halvorn-Evidence"_s) : folder);
    // Choosing the folder must not create it; the runtime folder is still empty afterwards.
    QVERIFY(QDir(runtime.path()).isEmpty());
}

void EvidenceTest::missingPicturesAndSymbols()
{
    // Claims that each picture exists, so the first check tests the shared symbol mapping alone.
    const auto all = [](const QString &) { return true; };
    QCOMPARE(Diagnostics::missingAssets(all, SymbolCatalog::shared()), QStringList());

    // A mapping that lacks one symbol the catalog uses: listed once per entry using it, after
    // the pictures.
    const QString dropped = Catalog::items().constFirst().symbol;
    QString mapping;
    // A set, since several catalog entries may share a symbol and the mapping should hold each one
    // once.
    QSet<QString> symbols;
    int users = 0;
    for (const WidgetDefinition &definition : Catalog::items()) {
        symbols.insert(definition.symbol);
        // Counts entries and not symbols, because the result names the missing symbol once for
        // each entry that uses it.
        users += definition.symbol == dropped ? 1 : 0;
    }
    // Writes one mapping line per symbol and leaves out the dropped one; the drawing itself does
    // not matter here.
    for (const QString &symbol : symbols) {
        if (symbol != dropped) {
            mapping += symbol + u" drawn dashed-circle\n"_s;
        }
    }
    const QStringList missing = Diagnostics::missingAssets(
        [](const QString &picture) { return picture != u"Halvorn"_s; }, SymbolCatalog(mapping));
    // If three entries used the dropped symbol, the list would be "Halvorn" followed by the same
    // "symbol:" line three times.
    QCOMPARE(missing, QStringList { u"Halvorn"_s } + QStringList(users, u"symbol:"_s + dropped));
}

void EvidenceTest::audio()
{
    // Sets just the fields that the facts depend on: the id, the direction and whether the volume
    // can be changed.
    const auto device = [](quint32 id, bool input, bool writable) {
        AudioEndpoint endpoint;
        endpoint.id = id;
        endpoint.input = input;
        endpoint.volumeWritable = writable;
        return endpoint;
    };
    // Builds the full expected object, so that a key too many or too few in the facts fails as
    // well.
    const auto facts
        = [](int inputs, int inputControls, int outputs, int outputControls, bool input, bool output) {
              return QJsonObject { { "inputs", inputs },
                                   { "inputVolumeControls", inputControls },
                                   { "outputs", outputs },
                                   { "outputVolumeControls", outputControls },
                                   { "selectedInputPresent", input },
                                   { "selectedOutputPresent", output } };
          };
    MemoryAudioDevices devices;
    QCOMPARE(Diagnostics::audioFacts(devices), facts(0, 0, 0, 0, false, false));

    devices.inputs = { device(1, true, true) };
    // Three outputs of which two have a writable volume, which gives the 3 and the 2 expected
    // below.
    devices.outputs = { device(2, false, true), device(3, false, false), device(4, false, true) };
    devices.inputID = 1;
    // The selected output is the one without a volume control; it still counts as present.
    devices.outputID = 3;
    QCOMPARE(Diagnostics::audioFacts(devices), facts(1, 1, 3, 2, true, true));

    // A default that is not listed, and one that could not be read.
    devices.inputID = 7;
    devices.outputID = 0;
    // The counts stay as they were: the selection affects only the two flags at the end.
    QCOMPARE(Diagnostics::audioFacts(devices), facts(1, 1, 3, 2, false, false));
}

void EvidenceTest::soundsAndUpdates()
{
    QTemporaryDir sounds;
    // An empty file is enough, as availability goes by the file being there and not by what it
    // contains.
    QFile rain(sounds.filePath(u"Rain.flac"_s));
    QVERIFY(rain.open(QIODevice::WriteOnly));
    rain.close();
    // Named like a sound file, so that a check for mere existence would wrongly accept it.
    QVERIFY(QDir(sounds.path()).mkdir(u"Ocean.ogg"_s));
    const QJsonArray facts = Diagnostics::soundFacts(sounds.path());
    // The list has ten entries whatever is installed; sounds that are not there are listed as
    // unavailable. Their places are fixed, which is why the checks can use indexes.
    QCOMPARE(facts.size(), 10);
    QCOMPARE(facts.at(0).toObject(), (QJsonObject { { "available", false }, { "name", "Balanced Noise" } }));
    // A folder is no sound file.
    QCOMPARE(facts.at(3).toObject(), (QJsonObject { { "available", false }, { "name", "Ocean" } }));
    QCOMPARE(facts.at(4).toObject(), (QJsonObject { { "available", true }, { "name", "Rain" } }));

    // A build without any version information gives an empty build and "not embedded" and still
    // has all four keys.
    QCOMPARE(
        Diagnostics::updateFacts(BuildInfo(), UpdateInstallability::readOnlyLocation),
        (QJsonObject { { "build", "" },
                       { "configuration", u"unavailable \u2014 This build does not check for updates."_s },
                       { "installability", "readOnlyLocation" },
                       { "updaterVersion", "not embedded" } }));
    const BuildInfo numbered { { u"CFBundleShortVersionString"_s, u"0.3.1"_s },
                               { u"CFBundleVersion"_s, u"31"_s } };
    // The build comes from the bundle version and the updater version from the short version, so
    // the two different values show that they are not mixed up.
    const QJsonObject updates = Diagnostics::updateFacts(numbered, UpdateInstallability::ready);
    QCOMPARE(updates.value("build").toString(), u"31"_s);
    QCOMPARE(updates.value("installability").toString(), u"ready"_s);
    QCOMPARE(updates.value("updaterVersion").toString(), u"0.3.1"_s);
}

// Starts the real program against a private home and sound server, then checks the report, the
// pictures, the stderr output, the keyring traffic and the user's own files.
void EvidenceTest::wholeRun()
{
    PrivatePulseServer pulse;
    // The audio facts checked below need a running server with a known output, so the test is
    // skipped where none can be started.
    if (!pulse.available()) {
        QSKIP("pulseaudio is not installed");
    }
    QVERIFY(pulse.start());
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath(u"data"_s));
    // The mode draws offscreen by itself: a display it cannot open does not matter.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // With xcb asked for and no display to reach, Qt could not start a window system, so the run
    // succeeds only if the program picks its own platform.
    environment.remove("DISPLAY");

    // As a build runs where it was built: its icon is installed in no icon theme, and the program
    // still carries and draws its own picture.
    QVERIFY(QDir().mkpath(home.filePath(u"share/icons/hicolor"_s)));
    // The empty icon theme comes first, and the system's data folder stays behind it for
    // everything else.
    environment.insert("XDG_DATA_DIRS", home.filePath(u"share"_s) + u":/usr/share"_s);

    // The user's configuration, which the run must leave as it is.
    const QByteArray configuration = "{ \"kept\" : true }";
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // DataPaths reads this process's environment, so the variable is set for the one call that
    // yields the program's paths and put back right after.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"data"_s)));
    const DataPaths paths = DataPaths::standard();
    qputenv("XDG_DATA_HOME", dataHome);
    QVERIFY(QDir().mkpath(paths.configurationFolder()));
    QFile config(paths.configFile);
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The odd spacing is on purpose useful: reading and saving the same settings again would
    // change the bytes, and the comparison at the end would show it.
    config.write(configuration);
    config.close();
    // One background sound installed.
    QVERIFY(QDir(paths.dataFolder).mkpath(u"Sounds"_s));
    QFile rain(QDir(paths.dataFolder).filePath(u"Sounds/Rain.ogg"_s));
    QVERIFY(rain.open(QIODevice::WriteOnly));
    rain.close();

    // Whatever asks the keyring shows on the bus.
    QProcess monitor;
    monitor.start(u"dbus-monitor"_s, { u"--session"_s, u"destination='org.freedesktop.secrets'"_s });
    QVERIFY(monitor.waitForStarted());
    // The program may start only once the monitor is listening, or early calls would be missed.
    // The first output is taken as the sign of that.
    QTRY_VERIFY_WITH_TIMEOUT(monitor.bytesAvailable() > 0 || monitor.waitForReadyRead(100), 30000);

    QProcess halvorn;
    halvorn.setProcessEnvironment(environment);
    // Standard output must hold the report and nothing else, so messages on standard error are
    // kept apart.
    halvorn.setProcessChannelMode(QProcess::SeparateChannels);
    const QString output = home.filePath(u"evidence"_s);
    halvorn.start(HALVORN_EXECUTABLE, { u"--diagnose"_s, u"--output"_s, output });
    QVERIFY(halvorn.waitForFinished(240000));
    monitor.terminate();
    // Waits for the monitor to end, so that what it printed is complete before it is searched.
    monitor.waitForFinished();
    QCOMPARE(halvorn.exitStatus(), QProcess::NormalExit);
    QCOMPARE(halvorn.exitCode(), 0);
    // The monitor also prints other lines as it connects, so the check looks for method calls and
    // not for an empty output.
    QVERIFY2(!monitor.readAllStandardOutput().contains("method call"), "the keyring was asked");

    QFile file(QDir(output).filePath(u"diagnostics.json"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The printed report is the file byte for byte, plus one line break.
    QCOMPARE(halvorn.readAllStandardOutput(), bytes + '\n');
    // Beside the report, at most the program's own lines: no library speaks up.
    const QRegularExpression ownLine(u"^halvorn(\\.[a-z]+)+: "_s);
    for (const QString &line :
         QString::fromUtf8(halvorn.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts)) {
        // A line such as "halvorn.audio: text" passes. "halvorn: text" does not, as at least one
        // dotted part is required, and neither does a line starting with "qt.".
        QVERIFY2(ownLine.match(line).hasMatch(), qPrintable(line));
    }
    const QJsonObject report = QJsonDocument::fromJson(bytes).object();
    // The writer sorts every object, nested ones too: writing what was read gives the same bytes.
    QCOMPARE(JsonWriter::write(report), bytes);
    // QJsonObject gives its keys in sorted order, so a new key must be put in its sorted place
    // here.
    QCOMPARE(report.keys(),
             (QStringList { "additionalNativeRenders", "assetNames", "audioHardwareReadOnly",
                            "catalogEntries", "cpu", "diskFree", "fixtureNotice", "memoryBytes",
                            "missingAssets", "originalMacOSSounds", "platform", "referenceGroups",
                            "rendering", "temperatureHardwareReadOnly", "updates", "version" }));

    const QStringList names = expectedNames();
    QCOMPARE(strings(report.value("rendering")), pngNames(names.first(7)));
    QCOMPARE(strings(report.value("additionalNativeRenders")), pngNames(names.mid(7)));
    QStringList written = QDir(output).entryList({ u"*.png"_s }, QDir::Files, QDir::Name);
    QStringList wanted = pngNames(names);
    // A folder listing knows nothing of the drawing order, so both lists are compared sorted by
    // name.
    wanted.sort();
    QCOMPARE(written, wanted);
    QCOMPARE(QImage(QDir(output).filePath(u"settings.png"_s)).size(), QSize(868, 610));
    // A service panel, no taller than a panel is, in the middle of its taller picture.
    const QImage provider(QDir(output).filePath(u"provider-dropbox.png"_s));
    QCOMPARE(provider.size(), QSize(390, 650));
    const int panelHeight = int(WidgetPanel::maximumHeight);
    // If the panel were 520 high, it would fill rows 65 to 584 of the 650. The four checks look at
    // the middle column just outside and just inside each edge, and need a panel shorter than the
    // picture.
    const int top = (650 - panelHeight) / 2;
    QCOMPARE(qAlpha(provider.pixel(195, top - 1)), 0);
    QCOMPARE(qAlpha(provider.pixel(195, top)), 255);
    QCOMPARE(qAlpha(provider.pixel(195, top + panelHeight - 1)), 255);
    QCOMPARE(qAlpha(provider.pixel(195, top + panelHeight)), 0);

    QCOMPARE(report.value("assetNames").toInt(), 2);
    QCOMPARE(report.value("catalogEntries").toInt(), int(Catalog::items().size()));
    // Every picture and symbol is there.
    QCOMPARE(report.value("missingAssets").toArray(), QJsonArray());
    const QJsonObject audio = report.value("audioHardwareReadOnly").toObject();
    // The private server offers one output, which is the default and whose volume can be set.
    QCOMPARE(audio.value("outputs").toInt(), 1);
    QCOMPARE(audio.value("selectedOutputPresent").toBool(), true);
    QCOMPARE(audio.value("outputVolumeControls").toInt(), 1);
    QVERIFY(report.value("memoryBytes").toDouble() > 0);
    QVERIFY(!report.value("platform").toString().isEmpty());
    const QJsonObject temperature = report.value("temperatureHardwareReadOnly").toObject();
    // How many sensors there are depends on the machine, and there may be none, so only the
    // agreement of count and list is checked.
    QCOMPARE(temperature.value("sensorCount").toInt(), temperature.value("celsius").toArray().size());
    const QJsonArray sounds = report.value("originalMacOSSounds").toArray();
    QCOMPARE(sounds.size(), 10);
    // The same fixed places as in soundsAndUpdates(): Rain, installed above, is at index 4, and
    // Stream, which was not installed, follows it.
    QCOMPARE(sounds.at(4).toObject(), (QJsonObject { { "available", true }, { "name", "Rain" } }));
    QCOMPARE(sounds.at(5).toObject(), (QJsonObject { { "available", false }, { "name", "Stream" } }));
    QCOMPARE(report.value("referenceGroups").toArray().size(), int(Catalog::groups().size()));
    // The count is taken from the catalog itself, so adding a kind to the group does not break
    // this check.
    QCOMPARE(report.value("referenceGroups").toArray().first().toObject(),
             (QJsonObject { { "category", "Social" },
                            { "count", int(Catalog::groups().constFirst().kinds.size()) } }));
    // The values depend on the build, so only the keys are compared.
    QCOMPARE(report.value("updates").toObject().keys(),
             (QStringList { "build", "configuration", "installability", "updaterVersion" }));

    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.readAll(), configuration);
    // Nothing was written beside them.
    QStringList kept = QDir(paths.dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
        + QDir(paths.configurationFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The data and the configuration folder may be one and the same, in which case each entry was
    // listed twice.
    kept.removeDuplicates();
    kept.sort();
    QCOMPARE(kept, (QStringList { u"Sounds"_s, u"config.json"_s }));
}

// Puts a file where the output folder should go and cuts off the sound server. The run must still
// end normally and print its full report.
void EvidenceTest::outputThatCannotBeMade()
{
    QTemporaryDir home;
    const QString blocked = home.filePath(u"evidence"_s);
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    // No sound server answers, and none is started.
    QFile client(home.filePath(u"client.conf"_s));
    QVERIFY(client.open(QIODevice::WriteOnly));
    // Without this line the client library could start a server by itself, and the audio facts
    // would no longer be known.
    client.write("autospawn = no\n");
    client.close();
    environment.insert("PULSE_SERVER", "unix:" + home.filePath(u"no-such-socket"_s));
    environment.insert("PULSE_CLIENTCONFIG", client.fileName());
    QProcess halvorn;
    halvorn.setProcessEnvironment(environment);
    halvorn.start(HALVORN_EXECUTABLE, { u"--diagnose"_s, u"--output"_s, blocked });
    QVERIFY(halvorn.waitForFinished(240000));
    QCOMPARE(halvorn.exitStatus(), QProcess::NormalExit);
    // Pictures that cannot be written are reported in the lines and do not turn into a failing
    // exit code.
    QCOMPARE(halvorn.exitCode(), 0);

    // The report is read from standard output, since no file can be written below the blocked
    // path.
    const QJsonObject report = QJsonDocument::fromJson(halvorn.readAllStandardOutput()).object();
    const QStringList lines
        = strings(report.value("rendering")) + strings(report.value("additionalNativeRenders"));
    // A failure does not end the sequence early: all 88 pictures still have a line, 7 core and 81
    // others.
    QCOMPARE(lines.size(), 88);
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(u"FAILED: "_s), qPrintable(line));
    }
    // The file in the way must be left alone, neither deleted nor replaced by a folder.
    QVERIFY(QFileInfo(blocked).isFile());
    QVERIFY(!QFileInfo::exists(blocked + u"/diagnostics.json"_s));
    // Without a server the facts have the same six keys as ever, with zeros and false in place of
    // missing values.
    QCOMPARE(report.value("audioHardwareReadOnly").toObject(),
             (QJsonObject { { "inputs", 0 },
                            { "inputVolumeControls", 0 },
                            { "outputs", 0 },
                            { "outputVolumeControls", 0 },
                            { "selectedInputPresent", false },
                            { "selectedOutputPresent", false } }));
}

// Supplies main() with the application object that the widgets need. The generated file is
// included below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(EvidenceTest)
#include "EvidenceTest.moc"
