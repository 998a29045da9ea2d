/*
 * Checks what the host makes of a widget: its kind finds a catalogue definition, the two go into a
 * WidgetContext, and the dispatch picks a TileView from that. WidgetTileContent keeps the view and
 * evaluates it when view() is called after a change, while WidgetTile wraps the content for the
 * dock and signals when it needs drawing again. Apart from the press test, the tests work on one
 * store made in initTestCase, so settings, to-dos and readings that a test changes are still there
 * for the tests after it.
 */
#include "model/catalog/Catalog.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/dock/DockMetrics.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/system/SystemMetrics.h"
#include "store/CalendarFeed.h"
#include "store/Captures.h"
#include "store/RemoteRefresh.h"
#include "support/TestStore.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/routines/ReminderPreview.h"
#include "ui/system/MetricTile.h"
#include "ui/system/ProcessUsageView.h"
#include "ui/system/TemperatureTile.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/calendar/FixtureCalendar.h"
#include "ui/tiles/host/EmojiText.h"
#include "ui/tiles/host/TileDispatch.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/host/WidgetTile.h"
#include "ui/tiles/host/WidgetTileContent.h"
#include "ui/tiles/simple/BasicTile.h"

#include <QDesktopServices>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// Makes a store or one of its feeds publish, as the widget's tile sees it.
using Publish = std::function<void(AppStore &, const DockWidget &)>;
// Lets a row carry its own action as a column value. The macro has to stand outside every
// namespace.
Q_DECLARE_METATYPE(Publish)

using namespace std::chrono_literals;

namespace {

// The new id matters beyond telling widgets apart: remote values are announced by widget id, so a
// test that publishes one has to keep the widget it built the tile from.
DockWidget hostedWidget(const QString &kind, const QString &title = {}, QMap<QString, QString> options = {})
{
    return DockWidget { QUuid::createUuid(), kind, title, std::move(options) };
}

// Gathers what the dispatch reads, with the definition looked up by kind and the store's present
// time as the instant.
WidgetContext context(AppStore &store, const DockWidget &widget)
{
    return WidgetContext { widget, &store, store.now(), Catalog::find(widget.kind) };
}

// The inset test compares columns with the tile's width, so it relies on one pixel to a unit. The
// conversion gives the pixel checks one known format.
QImage render(WidgetTileContent &content, double width, ColorScheme scheme)
{
    return captureOffscreen(content, width, DockMetrics::tileHeight, 1, scheme, 0ms, false)
        .convertToFormat(QImage::Format_ARGB32);
}

// The columns that hold any drawn pixel.
QPair<int, int> inkedColumns(const QImage &image)
{
    // The range starts out empty, with last below first. An image 100 wide with nothing drawn
    // gives 100 and -1, and monochromeTileIsGrey reads the -1 as a blank tile.
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Even the faintest edge of a smoothed glyph counts as drawn, so an inset measured
            // this way is strict.
            if (qAlpha(image.pixel(x, y)) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return { first, last };
}

// Records the links handed to the desktop instead of opening them.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by its name, as given to setUrlHandler. Renaming the slot would
    // still compile, but links would no longer arrive here.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TileHostTest : public QObject
{
    Q_OBJECT

    TestStore m_test;
    // Points to the store that m_test creates. Qt Test runs initTestCase before the tests, so they
    // can use it without a check.
    AppStore *m_store = nullptr;

private Q_SLOTS:
    void initTestCase() { m_store = &m_test.create(); }
    void dispatch_data();
    void dispatch();
    void basicTileInputs_data();
    void basicTileInputs();
    void familiesMatchExactly();
    void serviceViewsGetTheirInputs();
    void accentFollowsMonochrome();
    void contextValueAndSurface();
    void monochromeTileIsGrey();
    void tileKeepsItsInsetAndOneLine();
    void evaluationCountsAProbe();
    void followsTheFeedsItShows_data();
    void followsTheFeedsItShows();
    void gaugeDrawsAgainOnlyWhenItsPictureMoves_data();
    void gaugeDrawsAgainOnlyWhenItsPictureMoves();
    void onlyControlsTakePresses();
};

// Each row pairs a kind with the class name of its view, as Qt's meta-object gives it, so renaming
// a view class means changing its rows.
void TileHostTest::dispatch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("view");
    // Kinds that look related can have different views: "calendar" and "calendarDayProgress" do,
    // and so do "applications" and "topApps". A kind the catalogue does not know still gets a
    // view, the same one as the integrations.
    const QList<QPair<const char *, const char *>> rows {
        { "digitalClock", "ClockTile" },
        { "cpu", "MetricTile" },
        { "temperature", "TemperatureTile" },
        { "processTopApps", "ProcessUsageView" },
        { "weatherCurrent", "WeatherTile" },
        { "applications", "AppGridTile" },
        { "topApps", "BasicTile" },
        { "appLauncher", "LauncherTile" },
        { "calendar", "CalendarTile" },
        { "calendarDayProgress", "ProgressTile" },
        { "remindersNext", "ReminderPreview" },
        { "timer", "TimerTile" },
        { "quickTodo", "TodosTile" },
        { "scratchNote", "NotesTile" },
        { "drinkWater", "WaterTile" },
        { "notesLatest", "NativeProductivityTile" },
        { "mailLatest", "NativeProductivityTile" },
        { "phoneQuickContacts", "NativeProductivityTile" },
        { "habitTracker", "HabitTile" },
        { "downloads", "FilesTile" },
        { "bookmarks", "BasicTile" },
        { "webSearch", "SearchTile" },
        { "clipboard", "ClipboardTile" },
        { "systemQuickToggles", "TogglesTile" },
        { "audioOutput", "BasicTile" },
        { "backgroundSound", "BackgroundSoundTile" },
        { "nowPlayingMini", "NowPlayingTile" },
        { "voiceMemo", "BasicTile" },
        { "colorPicker", "ColorTile" },
        { "emojiRecents", "EmojiText" },
        { "photosRecent", "PhotoTile" },
        { "wallpaper", "ActionTile" },
        { "airdrop", "ActionTile" },
        { "workflow", "WorkflowTile" },
        { "youtubeStudio", "StudioTile" },
        { "analyticsGitHub", "IntegrationFamilyTile" },
        { "notACatalogKind", "IntegrationFamilyTile" },
        { "dockSeparator", "SeparatorTile" },
        { "dockSpace", "ClearTile" },
        { "calculator", "BasicTile" },
        { "keyboardCleaner", "BasicTile" },
    };
    for (const auto &[kind, view] : rows) {
        QTest::newRow(kind) << kind << view;
    }
}

void TileHostTest::dispatch()
{
    QFETCH(QString, kind);
    QFETCH(QString, view);
    const std::unique_ptr<TileView> chosen
        = WidgetTileContent::content(context(*m_store, hostedWidget(kind)));
    // className() gives the most derived class that has Q_OBJECT, so a view declared without that
    // macro would appear here under its base's name.
    QCOMPARE(QString::fromLatin1(chosen->metaObject()->className()), view);
}

// These kinds share one plain view and differ in what is passed to it. A pinned window and
// bookmarks show the widget's own title when it has one; the switcher, the audio kinds and the
// voice memo show a fixed caption whatever the title.
void TileHostTest::basicTileInputs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("pinned window, own title") << "pinnedWindow"
                                              << "Editor"
                                              << "Editor"
                                              << "pin.fill";
    QTest::newRow("pinned window, no title") << "pinnedWindow"
                                             << ""
                                             << "Pinned Window"
                                             << "pin.fill";
    QTest::newRow("other windows widget") << "topApps"
                                          << "Mine"
                                          << "App Switcher"
                                          << "macwindow.on.rectangle";
    QTest::newRow("bookmarks") << "bookmarks"
                               << ""
                               << "Bookmarks"
                               << "bookmark.fill";
    // The title is not trimmed, so two spaces are shown as they are instead of falling back to
    // "Bookmarks".
    QTest::newRow("title of spaces counts") << "bookmarks"
                                            << "  "
                                            << "  "
                                            << "bookmark.fill";
    QTest::newRow("microphone") << "microphoneMute"
                                << "Mine"
                                << "Microphone"
                                << "mic.fill";
    QTest::newRow("other audio") << "audioOutput"
                                 << "Mine"
                                 << "Volume"
                                 << "speaker.wave.2.fill";
    // Nothing is recording in the test's store, so this is the caption and symbol of the idle
    // state.
    QTest::newRow("voice, not recording") << "voiceMemo"
                                          << "Mine"
                                          << "Voice Memo"
                                          << "waveform";
    QTest::newRow("family no row names") << "calculator"
                                         << ""
                                         << "Calculator"
                                         << "plus.forwardslash.minus";
}

void TileHostTest::basicTileInputs()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QFETCH(QString, symbol);
    const std::unique_ptr<TileView> chosen
        = WidgetTileContent::content(context(*m_store, hostedWidget(kind, title)));
    const auto *basic = qobject_cast<const BasicTile *>(chosen.get());
    // The cast gives null for any other class, and the test has to end here before the pointer is
    // used.
    QVERIFY(basic);
    QCOMPARE(basic->title(), caption);
    QCOMPARE(basic->symbol(), symbol);
}

// A family differing only in letter case or by a trailing space is not recognised and falls
// through to the plain view, which shows the widget's title.
void TileHostTest::familiesMatchExactly()
{
    for (const char *family : { "Clock", "clock ", "EMOJI" }) {
        WidgetContext shown = context(*m_store, hostedWidget("digitalClock", "Shown"));
        // The context is built for a real clock and only its family is overwritten, so nothing but
        // the family can cause the different view.
        shown.definition.family = QString::fromLatin1(family);
        const std::unique_ptr<TileView> chosen = TileDispatch::view(shown);
        // The class name is checked first, and a failure leaves the function, so the static_cast
        // below is only reached with a BasicTile.
        QCOMPARE(chosen->metaObject()->className(), "BasicTile");
        QCOMPARE(static_cast<const BasicTile *>(chosen.get())->title(), QString("Shown"));
    }
}

void TileHostTest::serviceViewsGetTheirInputs()
{
    const auto chart = WidgetTileContent::content(context(*m_store, hostedWidget("temperatureChart")));
    // Both temperature kinds use one class, and this flag is what tells the chart from the figure.
    QVERIFY(qobject_cast<const TemperatureTile *>(chart.get())->isChart());
    const auto figure = WidgetTileContent::content(context(*m_store, hostedWidget("temperature")));
    QVERIFY(!qobject_cast<const TemperatureTile *>(figure.get())->isChart());
    const auto processes = WidgetTileContent::content(context(*m_store, hostedWidget("processTopApps")));
    // The dock shows the compact list; the full one is the panel's.
    QVERIFY(qobject_cast<const ProcessUsageView *>(processes.get()));

    // Reminders count as authorised only under the store's one message for it.
    QVERIFY(m_store->reminderMessage() != "No incomplete reminders");
    // The check above makes sure the store is not giving the message that stands for authorised
    // reminders, so the preview must come out as not authorised.
    const auto reminders = WidgetTileContent::content(context(*m_store, hostedWidget("remindersNext")));
    QVERIFY(!qobject_cast<const ReminderPreview *>(reminders.get())->isAuthorized());

    // The text is returned by value, so it outlives the view, which is destroyed when the lambda
    // ends.
    const auto emoji = [this](QMap<QString, QString> options) {
        const auto chosen
            = WidgetTileContent::content(context(*m_store, hostedWidget("emojiRecents", {}, options)));
        return qobject_cast<const EmojiText *>(chosen.get())->text();
    };
    QCOMPARE(emoji({}), QString::fromUtf8("😎"));
    QCOMPARE(emoji({ { "emoji", "" } }), QString());
    // An emoji that has been set is passed on untouched, with the spaces around it.
    QCOMPARE(emoji({ { "emoji", " 🚀 " } }), QString::fromUtf8(" 🚀 "));
}

void TileHostTest::accentFollowsMonochrome()
{
    // Two view classes carry an accent, so the metric is tried first and the plain tile after it.
    // A new view is made on each call, which is why the same kinds can be asked again after the
    // setting changes.
    const auto accentOf = [this](const QString &kind) {
        const auto chosen = WidgetTileContent::content(context(*m_store, hostedWidget(kind)));
        if (const auto *metric = qobject_cast<const MetricTile *>(chosen.get())) {
            return metric->accent();
        }
        return qobject_cast<const BasicTile *>(chosen.get())->accent();
    };
    const ThemeColor cyan = ThemeColor::hue(ThemeColor::Hue::cyan);
    QCOMPARE(accentOf("bookmarks"), cyan);
    QCOMPARE(accentOf("cpu"), cyan);

    // The configuration is copied, changed and handed back: editing the copy does nothing until
    // setConfig.
    DockConfiguration configuration = m_store->config();
    configuration.monochrome = true;
    m_store->setConfig(configuration);
    QCOMPARE(accentOf("bookmarks"), ThemeColor::primary());
    QCOMPARE(accentOf("cpu"), ThemeColor::primary());
    // The tests after this one use the same store and expect colour again.
    configuration.monochrome = false;
    m_store->setConfig(configuration);
}

void TileHostTest::contextValueAndSurface()
{
    const WidgetContext shown
        = context(*m_store, hostedWidget("scratchNote", {}, { { "text", "" }, { "city", "  Oslo " } }));
    // The fallback is for a key that is missing. A value that is there comes back as it is, spaces
    // included.
    QCOMPARE(shown.value("missing", "fallback"), QString("fallback"));
    QCOMPARE(shown.value("text", "fallback"), QString(""));
    QCOMPARE(shown.value("city", "fallback"), QString("  Oslo "));

    DockConfiguration configuration = m_store->config();
    const QString original = configuration.style;
    // Style names are compared exactly: "Light" is none of the known names and gets the dark
    // surface.
    for (const auto &[style, surface] :
         { QPair<const char *, Theme::Surface> { "white", Theme::Surface::light },
           { "lightGlass", Theme::Surface::light },
           { "darkGlass", Theme::Surface::dark },
           { "Light", Theme::Surface::dark } }) {
        configuration.style = QString::fromLatin1(style);
        m_store->setConfig(configuration);
        // The context was made before the loop, yet its answer changes with each style, because
        // surface() reads the store's present settings when it is called.
        QVERIFY(shown.surface() == surface);
    }
    configuration.style = original;
    m_store->setConfig(configuration);
}

// A grey pixel has equal red, green and blue. Undrawn pixels are equal too, all being zero, so
// grey alone does not prove that anything was drawn.
void TileHostTest::monochromeTileIsGrey()
{
    const auto greys = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)) {
                    return false;
                }
            }
        }
        return true;
    };
    WidgetTileContent colour(hostedWidget("cpu"), *m_store, m_store->now());
    // The same check has to fail for a coloured tile, or its success below would mean nothing.
    QVERIFY(!greys(render(colour, 76, ColorScheme::dark)));

    DockConfiguration configuration = m_store->config();
    configuration.monochrome = true;
    m_store->setConfig(configuration);
    for (const ColorScheme scheme : { ColorScheme::dark, ColorScheme::light }) {
        // The kinds take in a gauge, an emoji, whose glyph brings its own colours, the weather and
        // an integration, so the grey has to reach more than the accent colour.
        for (const char *kind : { "cpu", "emojiRecents", "weatherCurrent", "analyticsGitHub" }) {
            WidgetTileContent grey(hostedWidget(kind), *m_store, m_store->now());
            const QImage image = render(grey, Catalog::find(kind).width, scheme);
            QVERIFY2(greys(image), kind);
            // A blank tile would pass as grey, so some pixel has to be drawn.
            QVERIFY(inkedColumns(image).second >= 0);
        }
    }
    configuration.monochrome = false;
    m_store->setConfig(configuration);
}

void TileHostTest::tileKeepsItsInsetAndOneLine()
{
    // Forty capital Ws are far wider than the tile, so the title has to be cut to fit.
    WidgetTileContent tile(hostedWidget("bookmarks", QString(40, u'W')), *m_store, m_store->now());
    const QImage image = render(tile, 100, ColorScheme::light);
    const auto [first, last] = inkedColumns(image);
    // At a width of 100 this leaves columns 0 to 7 and 92 to 99 empty, eight units on either side.
    QVERIFY2(first >= 8 && last < 92, qPrintable(QString("%1..%2").arg(first).arg(last)));
    // The title must still fill most of the room between the insets, so dropping it altogether
    // would not pass.
    QVERIFY(last - first > 70);
}

// Evaluations are counted in two places: each content keeps its own count, and the shared probe
// adds to "widgetBody" only while it is enabled.
void TileHostTest::evaluationCountsAProbe()
{
    ProbeCounters::setEnabled(false);
    // The counters are shared by the whole process, and the tests before this one may have added
    // to them.
    ProbeCounters::shared().reset();
    WidgetTileContent uncounted(hostedWidget("bookmarks"), *m_store, m_store->now());
    uncounted.view();
    QCOMPARE(uncounted.evaluations(), 1);
    QCOMPARE(ProbeCounters::shared().snapshot().value("widgetBody"), 0);

    ProbeCounters::setEnabled(true);
    WidgetTileContent tile(hostedWidget("bookmarks"), *m_store, m_store->now());
    tile.view();
    tile.view();
    // Two calls but one evaluation: with nothing changed in between, the second call gets the view
    // that is already there.
    QCOMPARE(ProbeCounters::shared().snapshot().value("widgetBody"), 1);
    // No tile shows the store's error: the tile stays as it was.
    m_store->setError(QString("changed"));
    tile.view();
    QCOMPARE(ProbeCounters::shared().snapshot().value("widgetBody"), 1);
    // Every tile reads the dock's settings.
    DockConfiguration configuration = m_store->config();
    // Flipped rather than set to a fixed value, so that the settings differ whatever they were
    // before.
    configuration.monochrome = !configuration.monochrome;
    m_store->setConfig(configuration);
    tile.view();
    // The first content is still alive and reads the same settings, but it is not asked for its
    // view again, so it adds nothing. A change by itself evaluates no view; the next view() does.
    QCOMPARE(ProbeCounters::shared().snapshot().value("widgetBody"), 2);
    QCOMPARE(tile.evaluations(), 2);
}

// The cpu and memory columns are the second sample, and drawn says whether it should cause a
// redraw. On a full circle 0.2 percent is 0.72 degrees and 0.3 percent is 1.08, so the memory rows
// lie on either side of one degree, and both must redraw.
void TileHostTest::gaugeDrawsAgainOnlyWhenItsPictureMoves_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("cpu");
    QTest::addColumn<double>("memory");
    QTest::addColumn<bool>("drawn");

    // From 42.2 % of the processor and 61 % of the memory.
    QTest::newRow("processor, same figure, the arc on") << u"cpu"_s << 42.4 << 61.0 << true;
    // The whole figure changes here, from 42 to 43.
    QTest::newRow("processor, another figure") << u"cpu"_s << 43.0 << 61.0 << true;
    // The processor's gauge does not show the memory, so even a jump from 61 to 70 must not redraw
    // it.
    QTest::newRow("processor, memory moved") << u"cpu"_s << 42.2 << 70.0 << false;
    QTest::newRow("memory, the arc on by under a degree") << u"ram"_s << 42.2 << 61.2 << true;
    QTest::newRow("memory, arc a degree on") << u"ram"_s << 42.2 << 61.3 << true;
}

// A sample that leaves the drawn gauge as it was asks the dock for no redraw; one that moves its
// figure or arc does, and the tile then draws the new reading.
void TileHostTest::gaugeDrawsAgainOnlyWhenItsPictureMoves()
{
    QFETCH(QString, kind);
    QFETCH(double, cpu);
    QFETCH(double, memory);
    QFETCH(bool, drawn);

    MetricsSnapshot start;
    start.cpu = 42.2;
    start.memory = 61;
    SystemMetrics &system = m_store->system();
    // Set before the tile is made, so that its first picture shows this reading and not one left
    // by an earlier test.
    system.setSnapshot(start);
    WidgetTile tile(hostedWidget(kind), *m_store);
    tile.resize(int(Catalog::find(kind).width), int(DockMetrics::tileHeight));
    const auto picture = [&tile] {
        QImage image(tile.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        tile.paint(painter);
        return image;
    };
    // Drawn before the spy is attached, so that the first evaluation is over when counting starts.
    const QImage before = picture();
    QSignalSpy changed(&tile, &WidgetTile::changed);
    // A spy that failed to connect would count nothing, and the rows that expect no redraw would
    // pass for the wrong reason.
    QVERIFY(changed.isValid());

    // Copied from the first sample, so that only the two tested values can differ.
    MetricsSnapshot next = start;
    next.cpu = cpu;
    next.memory = memory;
    system.setSnapshot(next);
    QCOMPARE(changed.count(), drawn ? 1 : 0);
    // Works both ways: a signal has to bring a new picture, and where no signal came a fresh
    // painting has to match the old one, so nothing on screen is out of date.
    QCOMPARE(picture() != before, drawn);
}

// For most feeds there is a kind that shows it and one that does not, so a tile that listened to
// everything would fail as surely as one that listened to nothing.
void TileHostTest::followsTheFeedsItShows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Publish>("publish");
    QTest::addColumn<bool>("drawn");

    // The signal carries a widget's id, and only the tile with that id should react. The next
    // action sends an id that no tile has.
    const Publish ownRemote = [](AppStore &store, const DockWidget &shown) {
        Q_EMIT store.remoteValues().remoteChanged(shown.id);
    };
    const Publish otherRemote = [](AppStore &store, const DockWidget &) {
        Q_EMIT store.remoteValues().remoteChanged(QUuid::createUuid());
    };
    const Publish events
        = [](AppStore &store, const DockWidget &) { Q_EMIT store.calendarFeed().eventsChanged(); };
    const Publish reminders
        = [](AppStore &store, const DockWidget &) { Q_EMIT store.calendarFeed().remindersChanged(); };
    const Publish recording
        = [](AppStore &store, const DockWidget &) { Q_EMIT store.captures().recordingChanged(); };
    const Publish photo = [](AppStore &store, const DockWidget &) { Q_EMIT store.captures().photoChanged(); };
    const Publish apps = [](AppStore &store, const DockWidget &) { Q_EMIT store.runningAppsChanged(); };
    // Unlike the actions that only emit a signal, this one really changes the store, and the to-do
    // stays in it for the rows and tests that follow.
    const Publish todo = [](AppStore &store, const DockWidget &) { store.addTodo(u"Milk"_s); };
    const Publish clipboard = [](AppStore &store, const DockWidget &) { Q_EMIT store.clipboard().changed(); };
    const Publish error = [](AppStore &store, const DockWidget &) { store.setError(u"Refused"_s); };

    QTest::newRow("weather, its value") << u"weatherCurrent"_s << ownRemote << true;
    QTest::newRow("weather, another's value") << u"weatherCurrent"_s << otherRemote << false;
    QTest::newRow("clock, its weather line") << u"digitalClock"_s << ownRemote << true;
    QTest::newRow("calendar, events") << u"calendar"_s << events << true;
    QTest::newRow("calendar, to-dos") << u"calendar"_s << todo << true;
    // A calendar shows events and to-dos but not reminders, although the same feed announces both
    // events and reminders.
    QTest::newRow("calendar, reminders") << u"calendar"_s << reminders << false;
    QTest::newRow("reminders, reminders") << u"remindersNext"_s << reminders << true;
    QTest::newRow("reminders, events") << u"remindersNext"_s << events << false;
    QTest::newRow("to-dos, to-dos") << u"quickTodo"_s << todo << true;
    QTest::newRow("water, to-dos") << u"drinkWater"_s << todo << false;
    QTest::newRow("voice, recording") << u"voiceMemo"_s << recording << true;
    QTest::newRow("bookmarks, recording") << u"bookmarks"_s << recording << false;
    QTest::newRow("photos, photo") << u"photosRecent"_s << photo << true;
    QTest::newRow("photos, remote value") << u"photosRecent"_s << ownRemote << false;
    QTest::newRow("apps, running apps") << u"applications"_s << apps << true;
    QTest::newRow("launcher, running apps") << u"appLauncher"_s << apps << false;
    QTest::newRow("clipboard, history") << u"clipboard"_s << clipboard << true;
    QTest::newRow("notes, history") << u"scratchNote"_s << clipboard << false;
    QTest::newRow("weather, an error") << u"weatherCurrent"_s << error << false;
}

void TileHostTest::followsTheFeedsItShows()
{
    QFETCH(QString, kind);
    QFETCH(Publish, publish);
    QFETCH(bool, drawn);

    const DockWidget shown = hostedWidget(kind);
    WidgetTileContent tile(shown, *m_store, m_store->now());
    // The view is evaluated once at the start, so that a second evaluation can only come from what
    // is published below.
    tile.view();
    QSignalSpy changed(&tile, &WidgetTileContent::changed);
    QVERIFY(changed.isValid());
    publish(*m_store, shown);
    // Read right after publishing, without an event loop in between, so the signal has to arrive
    // within the call, and only once.
    QCOMPARE(changed.count(), drawn ? 1 : 0);
    tile.view();
    // A change must lead to exactly one new evaluation, and an unrelated one must leave the view
    // as it was.
    QCOMPARE(tile.evaluations(), drawn ? 2 : 1);

    // A widget that becomes another kind follows the new kind's feeds.
    if (drawn) {
        // The copy keeps the id, so a remote value sent for it would still match this tile. Only
        // the change of kind can make the tile stop listening.
        DockWidget other = shown;
        other.kind = u"bookmarks"_s;
        tile.setWidget(other);
        // Changing the widget may signal by itself, so the count starts again before publishing.
        changed.clear();
        publish(*m_store, other);
        QCOMPARE(changed.count(), 0);
    }
}

// Pressed all over, the tile of every kind leaves the press to whoever shows it, except on a
// control of its own: the meeting centre's "Join", which opens the meeting.
void TileHostTest::onlyControlsTakePresses()
{
    LinkCatcher links;
    // The handler applies to the whole process, for https links alone.
    QDesktopServices::setUrlHandler("https", &links, "open");
    // Runs even when a check below leaves the function early. It is declared after the catcher and
    // so runs before the catcher is destroyed.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("https"); });
    TestStore test;
    // Built from the manual clock's time, so that its meetings do not depend on the day the test
    // runs.
    FixtureCalendar calendar(test.clock.now());
    test.environment.calendar = &calendar;
    AppStore &store = test.create();
    // The meeting has to be loaded before the tiles are made, or there would be no "Join" to
    // press.
    store.loadCalendar();

    // Goes through the whole catalogue, so a kind added later is covered without a change here.
    for (const WidgetDefinition &definition : Catalog::items()) {
        WidgetTile tile(hostedWidget(definition.id), store);
        // A width with a fraction is rounded up, so that the last column of presses still falls
        // inside the tile.
        tile.resize(int(std::ceil(definition.width)), int(DockMetrics::tileHeight));
        QRectF taken;
        // Presses land on 1, 3, 5 and so on in both directions, close enough to meet any control
        // of at least two units each way.
        for (double y = 1; y < DockMetrics::tileHeight; y += 2) {
            for (double x = 1; x < definition.width; x += 2) {
                if (tile.press(QPointF(x, y))) {
                    // The rectangle grows to cover every press that was taken. Each is given a
                    // size of one unit, because QRectF leaves a rectangle without size out of a
                    // union.
                    taken |= QRectF(x, y, 1, 1);
                }
            }
        }
        if (definition.id != "calendarMeetingDetail") {
            QVERIFY2(taken.isEmpty(), qPrintable(definition.id));
            continue;
        }
        // Join: a small button at the end of the meeting's second line.
        QVERIFY(!taken.isEmpty());
        QVERIFY2(
            taken.width() < 40 && taken.height() < 20 && taken.left() > definition.width / 2,
            qPrintable(
                QString("%1,%2 %3x%4").arg(taken.x()).arg(taken.y()).arg(taken.width()).arg(taken.height())));
        // Many presses land on the button, so the link can be opened many times over, and each one
        // has to be the meeting's own.
        QVERIFY(!links.opened.isEmpty());
        for (const QUrl &url : std::as_const(links.opened)) {
            QCOMPARE(url, QUrl("https://zoom.us/j/5550100"));
        }
    }
}

// Both classes with Q_OBJECT are declared in this source file, so the moc output is included at
// its end, where they are already known.
QTEST_MAIN(TileHostTest)
#include "TileHostTest.moc"
