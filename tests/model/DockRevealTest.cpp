/*
 * Tests the decision whether the dock is shown, from geometry up to a run through time. Pointer
 * zones and full-screen cover are computed from rectangles; the decision takes such values, the
 * previous DockVisibility and the current time, and returns the next state plus whether a timer is
 * needed. Times are passed in as seconds, so no test waits for a clock. The returned state has to
 * be fed into the following call, as the last test does, because the delays are measured from
 * times stored in it.
 */
#include "model/dock/DockReveal.h"

#include <QTest>

Q_DECLARE_METATYPE(DockLayout)
Q_DECLARE_METATYPE(DockVisibility)
Q_DECLARE_METATYPE(PointerZones)

using namespace DockReveal;

namespace {

// The flags are, in order, near the dock, in the bottom band and in the top band; near can be true
// together with a band.
const PointerZones away {};
const PointerZones atBottom { false, true, false };
const PointerZones atTop { false, false, true };
const PointerZones nearDock { true, false, false };
// Stands for no time recorded. This differs from 0, which is a real time: the run through time
// below enters the band at 0 s.
const std::optional<double> none;

DockVisibility state(bool visible, std::optional<double> edgeSince, std::optional<double> lastInteraction)
{
    return { visible, edgeSince, lastInteraction };
}

} // namespace

class DockRevealTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsThePointersZones_data();
    void findsThePointersZones();
    void tellsAFullScreenCover_data();
    void tellsAFullScreenCover();
    void decides_data();
    void decides();
    void revealsAndHidesOverTime();
};

void DockRevealTest::findsThePointersZones_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<PointerZones>("zones");

    // An 800 × 600 display, a 3-point band, a bottom dock whose window reaches below the display.
    QTest::newRow("bottom row under the dock") << QPointF(400.5, 0.5) << PointerZones { true, true, false };
    // The display's y grows upwards, so 3.5 is just outside the bottom band; the dock window
    // reaches up to y 92, which keeps the pointer near.
    QTest::newRow("just above the band") << QPointF(400.5, 3.5) << PointerZones { true, false, false };
    QTest::newRow("band far from the dock") << QPointF(10.5, 2.5) << PointerZones { false, true, false };
    QTest::newRow("top band") << QPointF(10.5, 597.5) << PointerZones { false, false, true };
    QTest::newRow("beside the display") << QPointF(800.5, 1.5) << PointerZones {};
    // The window spans x 345 to 455. At the same distance of 10 points, 335 on the left counts as
    // near and 465 on the right doesn't, so the left limit is inclusive and the right one
    // exclusive.
    QTest::newRow("10 points left of the window is near")
        << QPointF(335, 50) << PointerZones { true, false, false };
    QTest::newRow("10 points right of it is not") << QPointF(465, 50) << PointerZones {};
    QTest::newRow("12 points above it is not") << QPointF(400, 104) << PointerZones {};
}

void DockRevealTest::findsThePointersZones()
{
    QFETCH(QPointF, pointer);
    QFETCH(PointerZones, zones);
    // The qualified name is needed: the fetched local variable zones hides the function of that
    // name.
    QCOMPARE(DockReveal::zones(QRectF(345, -76, 110, 168), QRectF(0, 0, 800, 600), pointer, 3), zones);
}

void DockRevealTest::tellsAFullScreenCover_data()
{
    QTest::addColumn<QList<QRectF>>("windows");
    QTest::addColumn<bool>("covered");
    QTest::newRow("none") << QList<QRectF> {} << false;
    QTest::newRow("exactly") << QList<QRectF> { { 0, 0, 800, 600 } } << true;
    // A window may fall short by 3 points on every side and still cover the display; 4 is too
    // much.
    QTest::newRow("3 points short on every side") << QList<QRectF> { { 3, 3, 794, 594 } } << true;
    QTest::newRow("4 points short on every side") << QList<QRectF> { { 4, 4, 792, 592 } } << false;
    QTest::newRow("on the next display") << QList<QRectF> { { 800, 0, 800, 600 } } << false;
    QTest::newRow("one of several") << QList<QRectF> { { 800, 0, 800, 600 }, { 0, 0, 1600, 600 } } << true;
}

void DockRevealTest::tellsAFullScreenCover()
{
    QFETCH(QList<QRectF>, windows);
    QFETCH(bool, covered);
    QCOMPARE(DockReveal::covered(QRectF(0, 0, 800, 600), windows), covered);
}

void DockRevealTest::decides_data()
{
    QTest::addColumn<DockLayout>("layout");
    QTest::addColumn<DockVisibility>("previous");
    QTest::addColumn<PointerZones>("zones");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<bool>("engaged");
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("showDelay");
    QTest::addColumn<DockVisibility>("next");
    QTest::addColumn<bool>("timer");

    const double show = 0.12;
    // Cover wins over the pointer in the band and over a dock in use. Both times are dropped, so
    // after the cover goes a reveal has to start its delay afresh.
    QTest::newRow("full screen hides and forgets")
        << DockLayout::revealBottom << state(true, 5, 6) << atBottom << true << true << 10.0 << show
        << state(false, none, none) << false;
    QTest::newRow("full screen hides a fixed dock")
        << DockLayout::fixed << state(true, none, none) << away << true << false << 10.0 << show
        << state(false, none, none) << false;
    // This layout hides while the pointer is in the bottom band and shows again without delay;
    // both stored times pass through untouched.
    QTest::newRow("swap makes way at the bottom")
        << DockLayout::swap << state(true, 5, 6) << atBottom << false << false << 10.0 << show
        << state(false, 5, 6) << false;
    QTest::newRow("swap is back as soon as the pointer leaves")
        << DockLayout::swap << state(false, 5, 6) << away << false << false << 10.0 << show
        << state(true, 5, 6) << false;
    QTest::newRow("fixed ignores the pointer")
        << DockLayout::fixed << state(false, 5, none) << atBottom << false << false << 10.0 << show
        << state(true, 5, none) << false;
    QTest::newRow("replace always shown") << DockLayout::replace << state(false, none, none) << away << false
                                          << false << 10.0 << show << state(true, none, none) << false;
    QTest::newRow("floating always shown")
        << DockLayout::floating << state(false, none, none) << away << false << false << 10.0 << show
        << state(true, none, none) << false;
    // The first evaluation in the band stores now as edgeSince and asks for a timer, since a
    // resting pointer gives no other occasion to look again once the delay is over.
    QTest::newRow("entering the band arms the show delay")
        << DockLayout::revealBottom << state(false, none, none) << atBottom << false << false << 10.0 << show
        << state(false, 10, none) << true;
    // In double arithmetic 10.12 - 10 comes out slightly below 0.12, while 10 + 0.12 equals 10.12.
    // The row therefore holds when the delay is added to the start time and fails for a bare
    // difference.
    QTest::newRow("show delay passed") << DockLayout::revealBottom << state(false, 10, none) << atBottom
                                       << false << false << 10.12 << show << state(true, 10, 10.12) << false;
    QTest::newRow("no show delay shows at the first evaluation")
        << DockLayout::revealBottom << state(false, none, none) << atBottom << false << false << 10.0 << 0.0
        << state(true, 10, 10) << false;
    QTest::newRow("a negative show delay counts as none")
        << DockLayout::revealBottom << state(false, none, none) << atBottom << false << false << 10.0 << -1.0
        << state(true, 10, 10) << false;
    QTest::newRow("top reveal ignores the bottom band")
        << DockLayout::revealTop << state(false, none, none) << atBottom << false << false << 10.0 << show
        << state(false, none, none) << false;
    // Showing the dock also stores now as lastInteraction, here 11, so the hide delay has a start
    // even if the pointer never reaches the dock.
    QTest::newRow("top reveal at the top band")
        << DockLayout::revealTop << state(false, 10, none) << atTop << false << false << 11.0 << show
        << state(true, 10, 11) << false;
    QTest::newRow("bottom reveal ignores the top band")
        << DockLayout::revealBottom << state(false, none, none) << atTop << false << false << 10.0 << show
        << state(false, none, none) << false;
    QTest::newRow("auto-hiding replacement at the bottom band")
        << DockLayout::replaceAutoHide << state(false, 10, none) << atBottom << false << false << 11.0 << show
        << state(true, 10, 11) << false;
    QTest::newRow("back in the band while shown and in use")
        << DockLayout::revealBottom << state(true, none, 5) << atBottom << false << true << 10.0 << show
        << state(true, 10, 10) << false;
    // Resting in the band keeps the dock shown though the last interaction is 5 s old, far beyond
    // the hide delay of 0.65 s, but doesn't renew that time. With engaged set, as in the row
    // before, it becomes 10.
    QTest::newRow("back in the band while shown, not in use")
        << DockLayout::revealBottom << state(true, none, 5) << atBottom << false << false << 10.0 << show
        << state(true, 10, 5) << false;
    // Leaving clears edgeSince, so short visits to the band don't add up to the delay.
    QTest::newRow("leaving the band before the delay shows nothing")
        << DockLayout::revealBottom << state(false, 10, none) << away << false << false << 10.05 << show
        << state(false, none, none) << false;
    QTest::newRow("near a shown dock keeps it")
        << DockLayout::revealBottom << state(true, 10, 10) << nearDock << false << true << 12.0 << show
        << state(true, none, 12) << false;
    // Without a stored interaction the hide delay has no start, so the dock goes at once.
    QTest::newRow("shown without any interaction hides")
        << DockLayout::revealBottom << state(true, none, none) << away << false << false << 12.0 << show
        << state(false, none, none) << false;
    // 10.5 - 10 = 0.5 is under 0.65, so the dock stays and a timer has to come back. At 10.65, in
    // the next row, the limit counts as reached.
    QTest::newRow("left less than the hide delay ago lingers")
        << DockLayout::revealBottom << state(true, none, 10) << away << false << false << 10.5 << show
        << state(true, none, 10) << true;
    QTest::newRow("hide delay passed") << DockLayout::revealBottom << state(true, none, 10) << away << false
                                       << false << 10.65 << show << state(false, none, 10) << false;
}

void DockRevealTest::decides()
{
    QFETCH(DockLayout, layout);
    QFETCH(DockVisibility, previous);
    QFETCH(PointerZones, zones);
    QFETCH(bool, covered);
    QFETCH(bool, engaged);
    QFETCH(double, now);
    QFETCH(double, showDelay);
    QFETCH(DockVisibility, next);
    QFETCH(bool, timer);

    const Decision decision = decide(layout, previous, zones, covered, engaged, now, showDelay, 0.65);
    QCOMPARE(decision.state.visible, next.visible);
    QCOMPARE(decision.state.edgeSince, next.edgeSince);
    QCOMPARE(decision.state.lastInteraction, next.lastInteraction);
    QCOMPARE(decision.timerNeeded, timer);
}

// The pointer rests in the bottom band from 0 s, evaluated on every 50 ms tick while a delay
// runs, and leaves without coming near the dock at 0.5 s.
void DockRevealTest::revealsAndHidesOverTime()
{
    DockVisibility visibility;
    // Stores the decision's state for the next call, so the order of the calls below matters.
    // Nearness to the dock stands in for engaged, which is false for both zones used here.
    const auto at = [&](int milliseconds, const PointerZones &zones) {
        const Decision d = decide(DockLayout::revealBottom, visibility, zones, false, zones.near,
                                  milliseconds / 1000.0, 0.12, 0.65);
        visibility = d.state;
        return d;
    };
    QVERIFY(at(0, atBottom).timerNeeded);
    QVERIFY(!at(50, atBottom).state.visible);
    QVERIFY(!at(100, atBottom).state.visible);
    // The first tick at or after the show delay.
    const Decision shown = at(150, atBottom);
    QVERIFY(shown.state.visible);
    QVERIFY(!shown.timerNeeded);

    // The dock was shown at 0.15 s, which counts as the last interaction. That is 0.35 s ago here
    // and 0.6 s ago at 0.75 s, both under 0.65; 0.15 + 0.65 = 0.8 s is where it hides.
    QVERIFY(at(500, away).timerNeeded);
    QVERIFY(at(750, away).state.visible);
    // 0.65 s after it was shown by the band.
    const Decision hidden = at(800, away);
    QVERIFY(!hidden.state.visible);
    QVERIFY(!hidden.timerNeeded);
}

QTEST_GUILESS_MAIN(DockRevealTest)
#include "DockRevealTest.moc"
