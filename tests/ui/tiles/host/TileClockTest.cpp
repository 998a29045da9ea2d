/*
 * Tests how a tile's family, kind and options lead to a cadence, and how the store's one TileClock
 * wakes for the next boundary of the fastest cadence subscribed. On a wake a tile's content moves
 * to the latest whole second or minute, which the tests read back through content().date() or
 * compare as pictures. Tiles subscribe when built and let go when destroyed, so the scopes here
 * decide what the clock waits for. Where the instant matters, a test moves the manual clock first,
 * then calls create() and builds its tiles. One test runs on the system clock instead.
 */
#include "ui/tiles/host/TileClock.h"

#include "model/catalog/Catalog.h"
#include "model/configuration/DockWidget.h"
#include "model/dock/DockMetrics.h"
#include "model/time/DateFormatterCache.h"
#include "platform/SleepMonitor.h"
#include "support/TestStore.h"
#include "ui/tiles/host/Ticking.h"
#include "ui/tiles/host/WidgetTile.h"
#include "ui/tiles/host/WidgetTileContent.h"

#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Options = QMap<QString, QString>;

// Column values reach a test through Qt's meta-type system, so the cadence type is declared to it.
// The macro specialises a template of Qt's and has to stand outside every namespace.
Q_DECLARE_METATYPE(TickCadence)

namespace {

// A day after the manual clock's start, so that the tests can move it there.
const QDate day(2027, 1, 16);

// UTC keeps the instants the same whatever zone the machine is in. For example, at(10, 9, 55, 700)
// is 10:09:55.700 on the fixed day.
QDateTime at(int hour, int minute, int second = 0, int millisecond = 0)
{
    return QDateTime(day, QTime(hour, minute, second, millisecond), Qt::UTC);
}

// Each call makes a new id, so two calls with the same arguments give different widgets. A test
// that compares two tiles of one widget has to keep the object and pass it twice.
DockWidget clockWidget(const QString &kind, Options options = {})
{
    return DockWidget { QUuid::createUuid(), kind, QString(), std::move(options) };
}

// What a tile or its content draws, at its kind's width on the dock.
template<typename Drawn>
QImage tickedPicture(Drawn &drawn, const QString &kind)
{
    // The size has to be set first, because the image below is measured from it.
    drawn.resize(int(Catalog::find(kind).width), int(DockMetrics::tileHeight));
    // Twice the pixels with a ratio of 2 leaves the painter in the tile's own units but shows
    // movements of half a unit, such as a clock hand's.
    QImage image(drawn.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage holds whatever was in memory. Without the fill, two pictures of the same
    // drawing could differ where nothing is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawn.paint(painter);
    return image;
}

} // namespace

class TileClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cadence_data();
    void cadence();
    void timerIsRunning_data();
    void timerIsRunning();
    void anchor_data();
    void anchor();
    void minuteTileDrawsWholeMinutes();
    void secondTileDrawsWholeSeconds();
    void tickDrawsTheNewInstant_data();
    void tickDrawsTheNewInstant();
    void wakesOnlyWhenATileTicks();
    void tenthsLeaveSlowerTilesOnTheirBoundaries();
    void timerSwitchesBeat();
    void wakeAndZoneChangeDrawAgain();
    void keepsTickingWhenTheClockIsSet_data();
    void keepsTickingWhenTheClockIsSet();
    void realTicksLandAfterTheBoundary();
};

// The rows show what the answer depends on: the family comes first, the kind counts within
// "clock", and the running flag counts within "timer".
void TileClockTest::cadence_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("running");
    QTest::addColumn<TickCadence>("cadence");

    // These are the clock kinds that show seconds and so need a wake every second.
    for (const char *kind :
         { "timeSeconds", "analogMinimal", "analogClassicLight", "analogClassicDark", "analog" }) {
        // QTest checks each value against its column's type as the row is filled, hence the
        // explicit TickCadence.
        QTest::addRow("clock %s", kind) << "clock" << kind << false << TickCadence(TickCadence::second);
    }
    // Any other clock kind ticks by the minute. The last two names differ from "timeSeconds" only
    // in letter case, so they show that the kind is compared exactly.
    for (const char *kind : { "digitalClock", "timeOnly", "flipClock", "pixelClock", "overlapClock",
                              "ringClock", "worldClockCity", "worldClockList", "dateOnly", "dayNumber",
                              "todayClock", "TimeSeconds", "timeseconds" }) {
        QTest::addRow("clock %s", kind) << "clock" << kind << false << TickCadence(TickCadence::minute);
    }
    QTest::newRow("timer running") << "timer"
                                   << "timer" << true << TickCadence(TickCadence::second);
    QTest::newRow("timer stopped") << "timer"
                                   << "timer" << false << TickCadence(TickCadence::still);
    // Now playing ticks whatever its player does: the timer's answer is not asked of it.
    QTest::newRow("music") << "music"
                           << "nowPlayingMini" << false << TickCadence(TickCadence::second);
    QTest::newRow("music, any kind") << "music"
                                     << "nowPlayingTimeline" << true << TickCadence(TickCadence::second);
    // The kind "any" is made up: for these families the minute cadence follows from the family
    // alone.
    for (const char *family : { "calendar", "reminders", "progress", "water", "habit", "todos" }) {
        QTest::addRow("%s", family) << family << "any" << false << TickCadence(TickCadence::minute);
    }
    // A kind that ticks by the second as a clock stays still under another family.
    QTest::newRow("seconds kind of another family")
        << "integration"
        << "timeSeconds" << false << TickCadence(TickCadence::still);
    QTest::newRow("family in other letter case") << "Clock"
                                                 << "timeSeconds" << false << TickCadence(TickCadence::still);
    QTest::newRow("family with a trailing space") << "calendar "
                                                  << "calendar" << false << TickCadence(TickCadence::still);
    QTest::newRow("running timer of another family") << "metric"
                                                     << "cpu" << true << TickCadence(TickCadence::still);
}

void TileClockTest::cadence()
{
    QFETCH(QString, family);
    QFETCH(QString, kind);
    QFETCH(bool, running);
    QFETCH(TickCadence, cadence);
    // Compared as text, so that a failure names both cadences.
    QCOMPARE(toString(TickCadence::widget(family, kind, running)), toString(cadence));
}

// Which option counts depends on the kind: "started" for a stopwatch, "deadline" for a timer or
// pomodoro. The text is not read as a date, so "soon" counts as running.
void TileClockTest::timerIsRunning_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Options>("options");
    QTest::addColumn<bool>("running");
    QTest::newRow("timer with a deadline") << "timer" << Options { { "deadline", "1789056600" } } << true;
    QTest::newRow("deadline that is no date") << "pomodoro" << Options { { "deadline", "soon" } } << true;
    QTest::newRow("empty deadline") << "timer" << Options { { "deadline", "" } } << false;
    QTest::newRow("no options") << "timer" << Options {} << false;
    QTest::newRow("timer with only started") << "timer" << Options { { "started", "1789056600" } } << false;
    QTest::newRow("stopwatch started") << "stopwatch" << Options { { "started", "1" } } << true;
    QTest::newRow("stopwatch with only a deadline")
        << "stopwatch" << Options { { "deadline", "1" }, { "started", "" } } << false;
}

void TileClockTest::timerIsRunning()
{
    QFETCH(QString, kind);
    QFETCH(Options, options);
    QFETCH(bool, running);
    QCOMPARE(TickCadence::timerIsRunning(clockWidget(kind, options)), running);
}

// An anchor is the latest whole multiple of the period that is not after now. With 60 seconds,
// 10:09:55.700 goes down to 10:09:00, while 10:10:00 is a boundary already and stays as it is.
void TileClockTest::anchor_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<double>("every");
    QTest::addColumn<QDateTime>("anchor");
    QTest::newRow("second") << at(10, 9, 55, 700) << 1.0 << at(10, 9, 55);
    QTest::newRow("minute") << at(10, 9, 55, 700) << 60.0 << at(10, 9);
    QTest::newRow("on the boundary") << at(10, 10, 0) << 60.0 << at(10, 10, 0);
    // Before the reference date the count of seconds is negative, and rounding towards zero would
    // go forwards: 23:59:30.500 would become midnight, later than now. The anchor has to round
    // down, to 23:59.
    QTest::newRow("before the reference date")
        << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 30, 500), Qt::UTC) << 60.0
        << QDateTime(QDate(1999, 12, 31), QTime(23, 59), Qt::UTC);
}

void TileClockTest::anchor()
{
    QFETCH(QDateTime, now);
    QFETCH(double, every);
    QFETCH(QDateTime, anchor);
    QCOMPARE(Ticking::anchor(now, every), anchor);
}

// Starting at 10:09:55 the tile shows 10:09. It still does at 10:09:59, turns to 10:10 exactly on
// the boundary, and a full minute later has been woken again for 10:11.
void TileClockTest::minuteTileDrawsWholeMinutes()
{
    TestStore t;
    // The manual clock takes a duration, so the way from its present time to the wanted instant is
    // worked out first. No tile exists yet that could tick on the way.
    t.clock.advance(std::chrono::milliseconds(t.clock.now().msecsTo(at(10, 9, 55))));
    AppStore &store = t.create();
    WidgetTile tile(clockWidget("digitalClock"), store);
    QVERIFY(tile.cadence() == TickCadence::minute);
    QCOMPARE(tile.content().date(), at(10, 9));
    t.clock.advance(4s);
    QCOMPARE(tile.content().date(), at(10, 9));
    t.clock.advance(1s);
    QCOMPARE(tile.content().date(), at(10, 10));
    t.clock.advance(60s);
    QCOMPARE(tile.content().date(), at(10, 11));
}

// From 55.700, adding 299 ms gives 55.999, still second 55; one more millisecond reaches 56. The
// last step crosses three boundaries in one advance, and the content has to end on the last of
// them, 59.
void TileClockTest::secondTileDrawsWholeSeconds()
{
    TestStore t;
    t.clock.advance(std::chrono::milliseconds(t.clock.now().msecsTo(at(10, 9, 55, 700))));
    AppStore &store = t.create();
    WidgetTile tile(clockWidget("timeSeconds"), store);
    QVERIFY(tile.cadence() == TickCadence::second);
    QCOMPARE(tile.content().date(), at(10, 9, 55));
    t.clock.advance(299ms);
    QCOMPARE(tile.content().date(), at(10, 9, 55));
    t.clock.advance(1ms);
    QCOMPARE(tile.content().date(), at(10, 9, 56));
    t.clock.advance(3s);
    QCOMPARE(tile.content().date(), at(10, 9, 59));
}

// The madeAfresh column says whether one tick costs a new evaluation of the view or the existing
// view just takes the new instant. The countdown's deadline is 10:20, about ten minutes after the
// instant the test uses, so it is still running.
void TileClockTest::tickDrawsTheNewInstant_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Options>("options");
    QTest::addColumn<bool>("madeAfresh");

    QTest::newRow("analog clock") << "analogClassicLight" << Options {} << false;
    QTest::newRow("seconds clock") << "timeSeconds" << Options {} << false;
    // A view that keeps what it worked out from its instant is made again for the next one.
    QTest::newRow("running countdown")
        << "timer" << Options { { "deadline", QString::number(at(10, 20).toSecsSinceEpoch()) } } << true;
}

// A tick draws the next second as a tile made for it would, whether the view takes the instant
// or is made afresh.
void TileClockTest::tickDrawsTheNewInstant()
{
    QFETCH(QString, kind);
    QFETCH(Options, options);
    QFETCH(bool, madeAfresh);

    TestStore t;
    t.clock.advance(std::chrono::milliseconds(t.clock.now().msecsTo(at(10, 9, 55, 700))));
    AppStore &store = t.create();
    const DockWidget widget = clockWidget(kind, options);
    WidgetTile tile(widget, store);
    QVERIFY(tile.cadence() == TickCadence::second);
    const QImage before = tickedPicture(tile, kind);
    // Read after the first picture, so that an evaluation needed for that picture is not put down
    // to the tick.
    const int evaluated = tile.content().evaluations();
    QSignalSpy changed(&tile, &WidgetTile::changed);

    // From 55.700 this lands exactly on 56.000: one boundary, so one signal.
    t.clock.advance(300ms);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(tile.content().date(), at(10, 9, 56));
    const QImage ticked = tickedPicture(tile, kind);
    QCOMPARE(tile.content().evaluations(), evaluated + (madeAfresh ? 1 : 0));

    // Built from the same widget for the instant the tile has reached, this content never ticked,
    // so it serves as the model for the picture.
    WidgetTileContent made(widget, store, at(10, 9, 56));
    // Without this check, a kind whose picture never changes would pass the comparison below.
    QVERIFY(ticked != before);
    QCOMPARE(ticked, tickedPicture(made, kind));
}

// The clock may only hold a timer while some tile needs one. Each inner block builds a tile and
// its closing brace destroys it, which is when the subscription ends and the wait is worked out
// again.
void TileClockTest::wakesOnlyWhenATileTicks()
{
    TestStore t;
    t.clock.advance(std::chrono::milliseconds(t.clock.now().msecsTo(at(10, 9, 55, 700))));
    AppStore &store = t.create();
    TileClock &clock = TileClock::of(store);
    // The same store gives the same clock, so the spy below watches the one the tiles subscribe
    // to.
    QCOMPARE(&TileClock::of(store), &clock);
    QSignalSpy ticks(&clock, &TileClock::ticked);

    {
        WidgetTile still(clockWidget("cpu"), store);
        QVERIFY(still.cadence() == TickCadence::still);
        QVERIFY(!clock.pendingBoundary());
        // Counts the timers waiting on the manual clock, so a timer left armed without a boundary
        // would show up too.
        QCOMPARE(t.clock.pendingCount(), 0);
    }
    {
        WidgetTile minute(clockWidget("digitalClock"), store);
        QCOMPARE(clock.pendingBoundary(), at(10, 10));
        // Between minutes nothing wakes.
        t.clock.advance(4s);
        QCOMPARE(ticks.count(), 0);
        // The clock stood at 10:09:59.700, so this ends at 10:10:00.001, just past the minute.
        t.clock.advance(301ms);
        QCOMPARE(ticks.count(), 1);
        QCOMPARE(clock.pendingBoundary(), at(10, 11));
        {
            // A faster tile brings the next wake forward from 10:11 to 10:10:01. Once it is gone,
            // the wait goes back to the minute.
            WidgetTile second(clockWidget("timeSeconds"), store);
            QCOMPARE(clock.pendingBoundary(), at(10, 10, 1));
        }
        QCOMPARE(clock.pendingBoundary(), at(10, 11));
    }
    QVERIFY(!clock.pendingBoundary());
    QCOMPARE(t.clock.pendingCount(), 0);
}

// While the clock wakes ten times a second, the other tiles must not move off their own beat. From
// 55.750 the next tenth is 55.800; at 55.950 the second tile still shows 55, and at 57.000 it
// shows 57 while the minute tile stays at 10:09.
void TileClockTest::tenthsLeaveSlowerTilesOnTheirBoundaries()
{
    TestStore t;
    t.clock.advance(std::chrono::milliseconds(t.clock.now().msecsTo(at(10, 9, 55, 750))));
    AppStore &store = t.create();
    TileClock &clock = TileClock::of(store);
    WidgetTile second(clockWidget("timeSeconds"), store);
    WidgetTile minute(clockWidget("digitalClock"), store);

    clock.subscribeTenths();
    QCOMPARE(clock.pendingBoundary(), at(10, 9, 55, 800));
    t.clock.advance(200ms);
    QCOMPARE(second.content().date(), at(10, 9, 55));
    t.clock.advance(1050ms);
    QCOMPARE(second.content().date(), at(10, 9, 57));
    QCOMPARE(minute.content().date(), at(10, 9));

    // Back to the beat of the fastest tile left; a second release changes nothing.
    clock.unsubscribeTenths();
    QCOMPARE(clock.pendingBoundary(), at(10, 9, 58));
    // One release too many must not take away the beat that the second tile still holds.
    clock.unsubscribeTenths();
    QCOMPARE(clock.pendingBoundary(), at(10, 9, 58));
}

void TileClockTest::timerSwitchesBeat()
{
    TestStore t;
    AppStore &store = t.create();
    DockWidget timer = clockWidget("timer");
    WidgetTile tile(timer, store);
    QVERIFY(tile.cadence() == TickCadence::still);
    // A QPointer turns null when its object is destroyed, which is how the test sees the content
    // replaced. Take tile.content() again after a setWidget that changes the beat: an older
    // reference would dangle.
    const QPointer<WidgetTileContent> stopped = &tile.content();

    timer.options.insert("deadline", "1789056600");
    tile.setWidget(timer);
    QVERIFY(tile.cadence() == TickCadence::second);
    // A new beat brings new content rather than updating the old one.
    QVERIFY(!stopped);
    QCOMPARE(tile.content().widget(), timer);
}

void TileClockTest::wakeAndZoneChangeDrawAgain()
{
    TestStore t;
    SleepMonitor sleep;
    // Set before create(), so that the store starts out with this monitor.
    t.environment.sleep = &sleep;
    AppStore &store = t.create();
    WidgetTile tile(clockWidget("digitalClock"), store);
    WidgetTileContent &content = tile.content();
    // The first view is evaluated here, so that the counts below come from the signals alone. The
    // manual clock does not move in this test, so no tick can add to them.
    content.view();
    const int evaluated = content.evaluations();

    Q_EMIT sleep.didWake();
    content.view();
    QCOMPARE(content.evaluations(), evaluated + 1);
    QVERIFY(TileClock::of(store).pendingBoundary());

    // The instant is the same, but in another zone it reads as another time of day, so the view
    // has to be worked out again.
    Q_EMIT DateFormatterCache::shared().zoneChanged();
    content.view();
    QCOMPARE(content.evaluations(), evaluated + 2);
}

// Each row lists wall clock steps in milliseconds, applied one after another. Every case comes
// twice, with the step announced and without.
void TileClockTest::keepsTickingWhenTheClockIsSet_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<qint64>>("steps");
    QTest::addColumn<bool>("announced");

    for (const bool announced : { true, false }) {
        const char *told = announced ? "told" : "untold";
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s, %s", name, told); };
        row("seconds, a minute back and put right")
            << "timeSeconds" << QList<qint64> { -60'000, 60'000 } << announced;
        row("seconds, an hour back") << "timeSeconds" << QList<qint64> { -3'600'000 } << announced;
        // From 55.700 back to 55.400 the tile stays within second 55, but the next boundary is now
        // 600 ms away instead of 300.
        row("seconds, less than a second back") << "timeSeconds" << QList<qint64> { -300 } << announced;
        row("seconds, forward") << "timeSeconds" << QList<qint64> { 90'500 } << announced;
        row("minutes, an hour back and put right")
            << "digitalClock" << QList<qint64> { -3'600'000, 3'600'000 } << announced;
        row("minutes, forward") << "digitalClock" << QList<qint64> { 150'000 } << announced;
    }
}

// The wall clock is set (by hand, by a time server) while the timer runs on time that is never
// set. Where the system tells of the step, the tile shows the current second or minute at once;
// where it cannot, after one beat; either way it keeps ticking.
void TileClockTest::keepsTickingWhenTheClockIsSet()
{
    QFETCH(QString, kind);
    QFETCH(QList<qint64>, steps);
    QFETCH(bool, announced);

    TestStore t;
    t.clock.advance(std::chrono::milliseconds(t.clock.now().msecsTo(at(10, 9, 55, 700))));
    AppStore &store = t.create();
    WidgetTile tile(clockWidget(kind), store);
    const bool seconds = tile.cadence() == TickCadence::second;
    const std::chrono::milliseconds period = seconds ? 1000ms : 60'000ms;
    for (const qint64 step : steps) {
        t.clock.stepWallClock(std::chrono::milliseconds(step), announced);
        // Only an announced step can be shown before the next beat.
        if (announced) {
            QCOMPARE(tile.content().date(), Ticking::anchor(t.clock.now(), seconds ? 1 : 60));
        }
        // After a full beat the tile has to be right even if it was never told. Three beats show
        // that it goes on ticking, and the single pending timer shows that a new wait replaces the
        // old one.
        for (int beat = 0; beat < 3; ++beat) {
            t.clock.advance(period);
            QCOMPARE(tile.content().date(), Ticking::anchor(t.clock.now(), seconds ? 1 : 60));
            QCOMPARE(t.clock.pendingCount(), 1);
        }
    }
}

// Real timers may fire a little early, and a tick before its boundary would show the old second
// again. Each tick is therefore held against the boundary that was pending before it.
void TileClockTest::realTicksLandAfterTheBoundary()
{
    TileClock clock(Clock::system(), nullptr);
    clock.subscribe(TickCadence::second);
    std::optional<QDateTime> boundary = clock.pendingBoundary();
    QVERIFY(boundary);
    QList<qint64> early;
    QList<qint64> boundaries;
    int ticks = 0;
    connect(&clock, &TileClock::ticked, this, [&](const QDateTime &now) {
        // The wall clock is read separately, so that a tick fails if it came early, even when the
        // instant it carries says otherwise.
        const QDateTime wall = QDateTime::currentDateTimeUtc();
        if (wall < *boundary || now < *boundary) {
            early.append(wall.msecsTo(*boundary));
        }
        // Kept for the next tick to be checked against. If nothing is pending the list stays one
        // short, and the size check below fails.
        boundary = clock.pendingBoundary();
        if (boundary) {
            boundaries.append(boundary->toMSecsSinceEpoch());
        }
        ++ticks;
    });
    // The macro runs the event loop while it waits, without which no timer would fire.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 4, 10000);
    QVERIFY2(early.isEmpty(), qPrintable(QString::number(early.size())));
    // Every wake is armed afresh for the next whole second, the timer of the last one re-armed.
    QCOMPARE(boundaries.size(), ticks);
    for (qsizetype i = 0; i < boundaries.size(); ++i) {
        QCOMPARE(boundaries.at(i) % 1000, 0);
        QVERIFY(i == 0 || boundaries.at(i) > boundaries.at(i - 1));
    }
    // This subscription was taken by hand, without a tile to give it back.
    clock.unsubscribe(TickCadence::second);
}

QTEST_MAIN(TileClockTest)
#include "TileClockTest.moc"
