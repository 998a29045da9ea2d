/*
 * Checks how large a dock is and where it stands, given its configuration, the display's frame and
 * visible frame, its tiles and the number of running apps. The placing tests build a configuration
 * with configured, pass it to DockGeometry::compute and compare the result with worked numbers.
 * Frames have y pointing up, so a rectangle's y is its lowest edge; the ScreenSpace test covers
 * the way to and from Qt's y-down coordinates. The last test uses counters shared by the process
 * and has to switch them off again.
 */
#include "model/dock/DockGeometry.h"

#include "model/diagnostics/ProbeCounters.h"
#include "model/dock/DockMetrics.h"
#include "model/dock/ScreenSpace.h"

#include <QTest>
#include <functional>

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(DockConfiguration)
Q_DECLARE_METATYPE(DockGeometry)

using namespace Qt::StringLiterals;

namespace {

// Starts from the defaults and lets a row change just what it is about. The rows therefore rest on
// the defaults too: the edge gap of 8 is why a bottom dock above the 40-point panel stands at y =
// 48.
DockConfiguration configured(const std::function<void(DockConfiguration &)> &change = {})
{
    DockConfiguration configuration;
    // The default argument is an empty function, and calling one throws std::bad_function_call.
    if (change) {
        change(configuration);
    }
    return configuration;
}

// Derives the two frames from the numbers a row gives. panelFrame is the window, longer than the
// dock by the travel; restingFrame is the dock's place inside it, measured from the window's
// bottom. The arguments are nearly all doubles, so a swapped pair still compiles.
DockGeometry expected(double scale, double width, double height, double x, double y, bool top, double travel)
{
    DockGeometry g;
    g.scale = scale;
    g.width = width;
    g.height = height;
    g.x = x;
    g.y = y;
    g.top = top;
    g.travel = travel;
    if (top) {
        // At the top the spare room lies above the dock: y = 783 with a travel of 84 gives a
        // window from 783 to 951, with the dock at its bottom.
        g.panelFrame = QRectF(x, y, width, height + travel);
        g.restingFrame = QRectF(0, 0, width, height);
    } else {
        // At the bottom the window starts lower by the travel: y = 48 with a travel of 84 gives a
        // window from -36 to 132, with the dock 84 up in it.
        g.panelFrame = QRectF(x, y - travel, width, height + travel);
        g.restingFrame = QRectF(0, travel, width, height);
    }
    return g;
}

// Each widget gets a new id, so a kind can be listed more than once, as the wide dock does.
QList<DockWidget> widgetsOf(const QStringList &kinds)
{
    QList<DockWidget> widgets;
    for (const QString &kind : kinds) {
        widgets.append(DockWidget { QUuid::createUuid(), kind, kind, {} });
    }
    return widgets;
}

} // namespace

class DockGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizesOfTheDocksContent_data();
    void sizesOfTheDocksContent();
    void placesTheDock_data();
    void placesTheDock();
    void reservesTheDockAndAGap_data();
    void reservesTheDockAndAGap();
    void clipsTheSlideToItsDisplay();
    void convertsBetweenYUpAndQt();
    void countsOneLookupATile();
};

void DockGeometryTest::sizesOfTheDocksContent_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("points");

    // The sizes the view draws with and the geometry reckons with; the derived ones must come
    // out at the dock's own numbers.
    QTest::newRow("tile height") << DockMetrics::tileHeight << 64.0;
    QTest::newRow("row padding") << DockMetrics::rowPadding << 10.0;
    QTest::newRow("tile inset") << DockMetrics::tileInset << 8.0;
    QTest::newRow("tile corner") << DockMetrics::tileRadius << 14.0;
    QTest::newRow("surface corner") << DockMetrics::surfaceRadius << 24.0;
    QTest::newRow("add button width") << DockMetrics::addButtonWidth << 28.0;
    QTest::newRow("add button height") << DockMetrics::addButtonHeight << 60.0;
    // 64 for the tile and 10 of padding both above and below it.
    QTest::newRow("surface: tile and padding") << DockMetrics::surfaceHeight << 84.0;
    QTest::newRow("with tabs: strip, gap and surface") << DockMetrics::heightWithTabs << 110.0;
    // Twice the padding of 10 plus the add button's 28. This is the natural width of a dock
    // without tiles, and the placing rows build on it.
    QTest::newRow("row chrome: padding and add button") << DockMetrics::rowChrome << 48.0;
    QTest::newRow("one profile") << DockMetrics::contentHeight(1) << 84.0;
    // The tabs take up room from the second profile on, adding 26 to the 84 of the surface.
    QTest::newRow("two profiles") << DockMetrics::contentHeight(2) << 110.0;
}

void DockGeometryTest::sizesOfTheDocksContent()
{
    QFETCH(double, size);
    QFETCH(double, points);
    QCOMPARE(size, points);
}

void DockGeometryTest::placesTheDock_data()
{
    QTest::addColumn<DockConfiguration>("configuration");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<int>("runningApps");
    QTest::addColumn<DockGeometry>("geometry");

    // A 1440 × 900 display with 25 points of menu bar on top and 40 points of another panel
    // at the bottom; the visible frame's y is its lowest edge.
    const QRectF frame(0, 0, 1440, 900);
    // The visible part ends at 40 + 835 = 875, the height from which docks at the top are measured
    // down.
    const QRectF visible(0, 40, 1440, 835);
    // Two 150-point tiles, ten the catalog does not know (140 each), three running apps: a
    // natural width of exactly 2000.
    const QStringList wide
        = QStringList { u"digitalClock"_s, u"digitalClock"_s } + QStringList(10, u"notInTheCatalog"_s);

    // 48 × 2.2 is 105.6, below the least width of 110, so the width stays at 110 while the height
    // still scales to 84 × 2.2 = 184.8. Centred, x is (1440 - 110) / 2 = 665.
    QTest::newRow("empty dock is 110 wide up to scale 110/48")
        << configured([](DockConfiguration &c) { c.scale = 2.2; }) << frame << visible << QStringList {} << 0
        << expected(2.2, 110, 184.8, 665, 48, false, 0);
    // The dock may take 424 - 24 = 400. Its natural 48 would leave room even for scale 5, but fit
    // divides by at least 100, so the scale comes down to 400 / 100 = 4 and the width is 48 × 4 =
    // 192.
    QTest::newRow("fit measures a small dock against 100") << configured([](DockConfiguration &c) {
        c.overflow = u"fit"_s;
        c.scale = 5;
    }) << QRectF(0, 0, 424, 900) << QRectF(0, 40, 424, 835) << QStringList {}
                                                           << 0 << expected(4, 192, 336, 116, 48, false, 0);
    // Twelve points stay free on either side, which leaves 1416, and 1416 / 2000 is the scale of
    // 0.708. Of the 2000, 48 + 1700 + 12 × 7 = 1832 belong to the tiles and chrome, and 168 to the
    // separator and three apps.
    QTest::newRow("fit shrinks a wide dock to the display") << configured([](DockConfiguration &c) {
        c.overflow = u"fit"_s;
        c.liveApps = true;
    }) << frame << visible << wide << 3 << expected(0.708, 1416, 84 * 0.708, 12, 48, false, 0);
    // Fit only lowers a scale: there is room for far more than 0.5, yet 0.5 stands. The least
    // width of 110 is not scaled down with it.
    QTest::newRow("fit never enlarges") << configured([](DockConfiguration &c) {
        c.overflow = u"fit"_s;
        c.scale = 0.5;
    }) << frame << visible << QStringList {}
                                        << 0 << expected(0.5, 110, 42, 665, 48, false, 0);
    // Just the width is cut, from 2000 to 1416; scale and height stay, so the content is wider
    // than its dock.
    QTest::newRow("without fit a wide dock keeps its scale and is clamped")
        << configured([](DockConfiguration &c) { c.liveApps = true; }) << frame << visible << wide << 3
        << expected(1, 1416, 84, 12, 48, false, 0);
    QTest::newRow("running apps count only with live apps on")
        << configured([](DockConfiguration &c) { c.scale = 2; }) << frame << visible << QStringList {} << 9
        << expected(2, 110, 168, 665, 48, false, 0);
    // The separator adds 12 before scaling: (48 + 12) × 2 = 120. At scale 1 the sum of 60 would
    // disappear behind the least width of 110.
    QTest::newRow("live apps with none running still add the separator")
        << configured([](DockConfiguration &c) {
               c.scale = 2;
               c.liveApps = true;
           })
        << frame << visible << QStringList {} << 0 << expected(2, 120, 168, 660, 48, false, 0);
    // 134 is the least width plus both margins of 12. Below that the display wins: 120 - 24 = 96.
    QTest::newRow("display narrower than 134 gives a dock below 110")
        << configured() << QRectF(0, 0, 120, 900) << QRectF(0, 40, 120, 835) << QStringList {} << 0
        << expected(1, 96, 84, 12, 48, false, 0);
    // One clock makes 48 + 150 + 7 = 205. The gap of 20 raises y to 60, while x remains (1440 -
    // 205) / 2 = 617.5.
    QTest::newRow("centre ignores the edge gap sideways")
        << configured([](DockConfiguration &c) { c.edgeGap = 20; }) << frame << visible
        << QStringList { u"digitalClock"_s } << 0 << expected(1, 205, 84, 617.5, 60, false, 0);
    QTest::newRow("left keeps the edge gap") << configured([](DockConfiguration &c) {
        c.alignment = u"left"_s;
        c.edgeGap = 20;
    }) << frame << visible << QStringList { u"digitalClock"_s }
                                             << 0 << expected(1, 205, 84, 20, 60, false, 0);
    QTest::newRow("right keeps the edge gap") << configured([](DockConfiguration &c) {
        c.alignment = u"right"_s;
        c.edgeGap = 20;
    }) << frame << visible << QStringList { u"digitalClock"_s }
                                              << 0 << expected(1, 205, 84, 1215, 60, false, 0);
    // A gap wider than the display leaves room for: the far end keeps the 12 points a dock as
    // wide as it may be keeps, and the gap gives way.
    const QRectF narrow(0, 40, 800, 835);
    // With a gap of 60 the far end would be at 60 + 776 = 836 on a width of 800, so x falls back
    // to 12. Upwards the gap still holds: y = 40 + 60 = 100.
    QTest::newRow("left on a narrow display keeps its far end on it") << configured([](DockConfiguration &c) {
        c.alignment = u"left"_s;
        c.edgeGap = 60;
    }) << frame << narrow << wide << 0 << expected(1, 776, 84, 12, 100, false, 0);
    // Live apps are off, so the natural width is 1832 and fit scales it to 776. From the right,
    // 800 - 60 - 776 = -36 is raised to 12.
    QTest::newRow("right on a narrow display keeps its far end on it")
        << configured([](DockConfiguration &c) {
               c.alignment = u"right"_s;
               c.edgeGap = 60;
               c.overflow = u"fit"_s;
           })
        << frame << narrow << wide << 0 << expected(776.0 / 1832, 776, 84 * 776.0 / 1832, 12, 100, false, 0);
    // The visible part ends at x = 360, so the dock can start at 360 - 12 - 205 = 143 at most,
    // short of the 160 the gap asks for.
    QTest::newRow("left keeps what it can of its gap") << configured([](DockConfiguration &c) {
        c.alignment = u"left"_s;
        c.edgeGap = 60;
    }) << frame << QRectF(100, 40, 260, 835) << QStringList { u"digitalClock"_s }
                                                       << 0 << expected(1, 205, 84, 143, 100, false, 0);
    // The mirror case: 360 - 60 - 205 = 95 is too far left, so x is raised to 100 + 12 = 112.
    QTest::newRow("right keeps what it can of its gap") << configured([](DockConfiguration &c) {
        c.alignment = u"right"_s;
        c.edgeGap = 60;
    }) << frame << QRectF(100, 40, 260, 835) << QStringList { u"digitalClock"_s }
                                                        << 0 << expected(1, 205, 84, 112, 100, false, 0);
    // The defaults already hold a profile, since appending a single one is enough to bring the
    // tabs.
    QTest::newRow("two profiles make room for the tabs")
        << configured([](DockConfiguration &c) { c.profiles.append(DockProfile {}); }) << frame << visible
        << QStringList {} << 0 << expected(1, 110, 110, 665, 48, false, 0);
    // The upper edge hangs 8 below the visible top at 875, so y is 875 - 8 - 84 = 783.
    QTest::newRow("fixed at the top")
        << configured([](DockConfiguration &c) { c.position = u"top"_s; }) << frame << visible
        << QStringList {} << 0 << expected(1, 110, 84, 665, 783, true, 0);
    // The tabs stand above the surface inside the dock's rectangle: with them the whole
    // rectangle, not the surface, keeps the edge gap.
    QTest::newRow("fixed at the top with profile tabs") << configured([](DockConfiguration &c) {
        c.position = u"top"_s;
        c.profiles.append(DockProfile {});
    }) << frame << visible << QStringList {} << 0 << expected(1, 110, 110, 665, 757, true, 0);
    // The edge gap is not scaled with the dock: 875 - 8 - 168 = 699.
    QTest::newRow("fixed at the top at scale 2") << configured([](DockConfiguration &c) {
        c.position = u"top"_s;
        c.scale = 2;
    }) << frame << visible << QStringList {} << 0 << expected(2, 110, 168, 665, 699, true, 0);
    QTest::newRow("fixed at the top keeps its edge gap") << configured([](DockConfiguration &c) {
        c.position = u"top"_s;
        c.edgeGap = 20;
    }) << frame << visible << QStringList {} << 0 << expected(1, 110, 84, 665, 771, true, 0);
    // The travel is the whole scaled height, tabs included: 110 × 2 = 220, and y is 875 - 8 - 220
    // = 647.
    QTest::newRow("reveal at the top with profile tabs at scale 2") << configured([](DockConfiguration &c) {
        c.layout = DockLayout::revealTop;
        c.scale = 2;
        c.profiles.append(DockProfile {});
    }) << frame << visible << QStringList {} << 0 << expected(2, 110, 220, 665, 647, true, 220);
    // The reveal layout names its own edge, so the position of "top" has no effect and the dock
    // stays at y = 48.
    QTest::newRow("top moves only a fixed dock") << configured([](DockConfiguration &c) {
        c.position = u"top"_s;
        c.layout = DockLayout::revealBottom;
    }) << frame << visible << QStringList {} << 0 << expected(1, 110, 84, 665, 48, false, 84);
    QTest::newRow("reveal at the top slides up")
        << configured([](DockConfiguration &c) { c.layout = DockLayout::revealTop; }) << frame << visible
        << QStringList {} << 0 << expected(1, 110, 84, 665, 783, true, 84);
    // The window reaches one dock height below the dock: height - gap below the visible frame.
    QTest::newRow("reveal at the bottom slides down")
        << configured([](DockConfiguration &c) { c.layout = DockLayout::revealBottom; }) << frame << visible
        << QStringList {} << 0 << expected(1, 110, 84, 665, 48, false, 84);
    // Measured from the display's frame and not the visible one: the 40-point panel is ignored and
    // y is 0 + 8.
    QTest::newRow("swap stands on the display's own edge")
        << configured([](DockConfiguration &c) { c.layout = DockLayout::swap; }) << frame << visible
        << QStringList {} << 0 << expected(1, 110, 84, 665, 8, false, 84);
    QTest::newRow("replace stands on the display's own edge")
        << configured([](DockConfiguration &c) { c.layout = DockLayout::replace; }) << frame << visible
        << QStringList {} << 0 << expected(1, 110, 84, 665, 8, false, 0);
    QTest::newRow("replace with auto-hide slides")
        << configured([](DockConfiguration &c) { c.layout = DockLayout::replaceAutoHide; }) << frame
        << visible << QStringList {} << 0 << expected(1, 110, 84, 665, 8, false, 84);
    QTest::newRow("floating without a position starts at the bottom")
        << configured([](DockConfiguration &c) { c.layout = DockLayout::floating; }) << frame << visible
        << QStringList {} << 0 << expected(1, 110, 84, 665, 48, false, 0);
    // Positions are keyed by display, and placesTheDock computes for D1 in each row.
    QTest::newRow("floating at its stored position") << configured([](DockConfiguration &c) {
        c.layout = DockLayout::floating;
        c.floatingPositions.insert(u"D1"_s, { 100, 200 });
    }) << frame << visible << QStringList {} << 0 << expected(1, 110, 84, 100, 200, false, 0);
    // A floating dock may touch the visible frame's edges, without the margin of 12: x is 1440 -
    // 110 = 1330 and y is 40.
    QTest::newRow("floating pulled back inside the visible frame") << configured([](DockConfiguration &c) {
        c.layout = DockLayout::floating;
        c.floatingPositions.insert(u"D1"_s, { 1400, -50 });
    }) << frame << visible << QStringList {} << 0 << expected(1, 110, 84, 1330, 40, false, 0);
    QTest::newRow("floating position of another display") << configured([](DockConfiguration &c) {
        c.layout = DockLayout::floating;
        c.floatingPositions.insert(u"D2"_s, { 100, 200 });
    }) << frame << visible << QStringList {} << 0 << expected(1, 110, 84, 665, 48, false, 0);
    // The list type does not fix its length, so this one is treated as if no position were stored.
    QTest::newRow("floating position of three numbers is ignored") << configured([](DockConfiguration &c) {
        c.layout = DockLayout::floating;
        c.floatingPositions.insert(u"D1"_s, { 100, 200, 300 });
    }) << frame << visible << QStringList {} << 0 << expected(1, 110, 84, 665, 48, false, 0);
}

void DockGeometryTest::placesTheDock()
{
    QFETCH(DockConfiguration, configuration);
    QFETCH(QRectF, frame);
    QFETCH(QRectF, visible);
    QFETCH(QStringList, kinds);
    QFETCH(int, runningApps);
    QFETCH(DockGeometry, geometry);

    const DockGeometry g
        = DockGeometry::compute(configuration, frame, visible, u"D1"_s, widgetsOf(kinds), runningApps);
    // QCOMPARE allows doubles a tiny relative error, so products such as 84 × 0.708 need not agree
    // to the last bit.
    QCOMPARE(g.scale, geometry.scale);
    QCOMPARE(g.width, geometry.width);
    QCOMPARE(g.height, geometry.height);
    QCOMPARE(g.x, geometry.x);
    QCOMPARE(g.y, geometry.y);
    QCOMPARE(g.top, geometry.top);
    QCOMPARE(g.travel, geometry.travel);
    // Place and size can be right while the window around them is not, so the frames are checked
    // as well.
    QCOMPARE(g.panelFrame, geometry.panelFrame);
    QCOMPARE(g.restingFrame, geometry.restingFrame);
}

void DockGeometryTest::reservesTheDockAndAGap_data()
{
    QTest::addColumn<DockConfiguration>("configuration");
    QTest::addColumn<QRectF>("reserved");

    // The display and visible frame of placesTheDock; windows keep 8 clear of the dock, towards
    // the middle of the display.
    QTest::newRow("fixed at the bottom") << configured() << QRectF(665, 48, 110, 92);
    // The dock covers 783 to 867 and the 8 are added below it, giving 775 and a height of 92.
    QTest::newRow("fixed at the top")
        << configured([](DockConfiguration &c) { c.position = u"top"_s; }) << QRectF(665, 775, 110, 92);
    // The clearance is not scaled: 647 - 8 = 639 and 220 + 8 = 228.
    QTest::newRow("fixed at the top with profile tabs at scale 2") << configured([](DockConfiguration &c) {
        c.position = u"top"_s;
        c.scale = 2;
        c.profiles.append(DockProfile {});
    }) << QRectF(665, 639, 110, 228);
    QTest::newRow("replace on the display's own edge")
        << configured([](DockConfiguration &c) { c.layout = DockLayout::replace; })
        << QRectF(665, 8, 110, 92);
}

void DockGeometryTest::reservesTheDockAndAGap()
{
    QFETCH(DockConfiguration, configuration);
    QFETCH(QRectF, reserved);
    const DockGeometry g = DockGeometry::compute(configuration, QRectF(0, 0, 1440, 900),
                                                 QRectF(0, 40, 1440, 835), u"D1"_s, {}, 0);
    QCOMPARE(g.reservedFrame(), reserved);
}

void DockGeometryTest::clipsTheSlideToItsDisplay()
{
    // The upper of two stacked displays: the room below a bottom dock would reach onto the lower.
    const DockConfiguration configuration = configured([](DockConfiguration &c) {
        c.layout = DockLayout::revealBottom;
        // Without a gap the dock stands right on the border at y = 600, so the whole sliding room,
        // 516 to 600, falls on the lower display.
        c.edgeGap = 0;
    });
    const QRectF upper(0, 600, 800, 600);
    const DockGeometry g
        = DockGeometry::compute(configuration, upper, upper, u"D1"_s, {}, 0).clippedTo(upper);
    QCOMPARE(g.panelFrame, QRectF(345, 600, 110, 84));
    // The content keeps its place on screen: at rest it fills the clipped window.
    QCOMPARE(g.restingFrame, QRectF(0, 0, 110, 84));
    // Clipping takes away the room but not the distance: the content still slides by 84, past the
    // window's edge.
    QCOMPARE(g.travel, 84.0);

    // A top dock's room reaches above the display; the content stays at the top of the window.
    const QRectF lower(0, 0, 800, 600);
    const DockGeometry top
        = DockGeometry::compute(configured([](DockConfiguration &c) { c.layout = DockLayout::revealTop; }),
                                lower, lower, u"D1"_s, {}, 0);
    QCOMPARE(top.panelFrame, QRectF(345, 508, 110, 168));
    // The window would run from 508 to 676; cut at 600, it keeps the dock's 84 and the gap of 8.
    QCOMPARE(top.clippedTo(lower).panelFrame, QRectF(345, 508, 110, 92));
    // This cut is above the dock, so its place, counted from the window's bottom, does not move.
    QCOMPARE(top.clippedTo(lower).restingFrame, QRectF(0, 0, 110, 84));
}

void DockGeometryTest::convertsBetweenYUpAndQt()
{
    // Primary 1920 × 1080 at the desktop's origin; a second display of 1280 × 1024 to its right,
    // top-aligned, and a dock 100 × 50 at the bottom-left of that display.
    const ScreenSpace space(QRectF(0, 0, 1920, 1080));
    const QRectF second(1920, 0, 1280, 1024);
    // The lower edge in Qt's terms becomes y: 1080 - (0 + 1024) = 56.
    QCOMPARE(space.fromQt(second), QRectF(1920, 56, 1280, 1024));
    // The way back needs the height too: 1080 - (56 + 50) = 974 is the dock's upper edge, counted
    // from the top.
    QCOMPARE(space.toQt(QRectF(1920, 56, 100, 50)), QRectF(1920, 974, 100, 50));
    QCOMPARE(space.toQt(space.fromQt(second)), second);

    // The bottom row of pixels is half a point above the edge, the top row half below it.
    QCOMPARE(space.pointerFromQt(QPoint(10, 1079)), QPointF(10.5, 0.5));
    QCOMPARE(space.pointerFromQt(QPoint(10, 0)), QPointF(10.5, 1079.5));

    // Inside a window 168 high, a resting frame 84 up from its bottom is its upper half.
    QCOMPARE(ScreenSpace::toQtLocal(QRectF(0, 84, 110, 84), 168), QRectF(0, 0, 110, 84));
}

// The benchmark counts one catalog lookup a tile, a kind the catalog does not list included.
void DockGeometryTest::countsOneLookupATile()
{
    QList<DockWidget> widgets;
    for (const QString &kind : { u"digitalClock"_s, u"cpu"_s, u"notInTheCatalog"_s }) {
        DockWidget widget;
        widget.id = QUuid::createUuid();
        widget.kind = kind;
        widgets.append(widget);
    }
    const QString key = toString(Probe::catalogLookup);
    ProbeCounters::setEnabled(true);
    // The counters outlive a test, so they are cleared right before the call and the 3 belong to
    // it alone.
    ProbeCounters::shared().reset();
    // Called for its lookups; the geometry itself is not needed.
    DockGeometry::compute(configured(), QRectF(0, 0, 1440, 900), QRectF(0, 40, 1440, 835), u"A"_s, widgets, 0,
                          0);
    const qint64 counted = ProbeCounters::shared().snapshot().value(key);
    // Switched off before the comparison, because a failing QCOMPARE returns at once and would
    // leave counting on.
    ProbeCounters::setEnabled(false);
    QCOMPARE(counted, qint64(3));
}

QTEST_GUILESS_MAIN(DockGeometryTest)
#include "DockGeometryTest.moc"
