/*
 * Tests the screen space a dock reserves and the space that reservations leave free. forDock turns
 * a dock rectangle into a strut, measured from an edge of the whole desktop rather than of the
 * dock's display, or into nothing when that band would cross another display. available goes the
 * other way and cuts struts from one display's rectangle.
 */
#include "model/dock/DockStrut.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<DockStrut>)

namespace {

// startX and endX are both inclusive, so a dock at x 100 that is 300 wide ends at 399.
DockStrut bottomStrut(uint32_t height, uint32_t startX, uint32_t endX)
{
    DockStrut s;
    s.bottom = height;
    s.bottomStartX = startX;
    s.bottomEndX = endX;
    return s;
}

DockStrut topStrut(uint32_t height, uint32_t startX, uint32_t endX)
{
    DockStrut s;
    s.top = height;
    s.topStartX = startX;
    s.topEndX = endX;
    return s;
}

} // namespace

class DockStrutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reservesOnlyItsOwnDisplay_data();
    void reservesOnlyItsOwnDisplay();
    void leavesTheFreePart_data();
    void leavesTheFreePart();
};

void DockStrutTest::reservesOnlyItsOwnDisplay_data()
{
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QList<QRect>>("others");
    QTest::addColumn<QRect>("dock");
    QTest::addColumn<bool>("top");
    QTest::addColumn<std::optional<DockStrut>>("strut");

    const QRect single(0, 0, 800, 600);
    // The strut reaches from the desktop's edge to the dock's far side, gap included: 600 - 508 =
    // 92 at the bottom and 8 + 84 = 92 at the top.
    QTest::newRow("bottom of a single display") << single << QList<QRect> {} << QRect(100, 508, 300, 84)
                                                << false << std::optional(bottomStrut(92, 100, 399));
    QTest::newRow("top of a single display") << single << QList<QRect> {} << QRect(100, 8, 300, 84) << true
                                             << std::optional(topStrut(92, 100, 399));

    // Two displays of 800 × 600 stacked: a dock at the bottom of the upper one would take the
    // whole lower display's width band too.
    const QRect stacked(0, 0, 800, 1200);
    // From the desktop's bottom 1200 - 508 = 692 points would be needed, across the lower display,
    // so the answer is no strut at all.
    QTest::newRow("bottom of the upper of two stacked")
        << stacked << QList<QRect> { { 0, 600, 800, 600 } } << QRect(100, 508, 300, 84) << false
        << std::optional<DockStrut>();
    QTest::newRow("top of the upper of two stacked")
        << stacked << QList<QRect> { { 0, 600, 800, 600 } } << QRect(100, 8, 300, 84) << true
        << std::optional(topStrut(92, 100, 399));
    QTest::newRow("top of the lower of two stacked")
        << stacked << QList<QRect> { { 0, 0, 800, 600 } } << QRect(100, 608, 300, 84) << true
        << std::optional<DockStrut>();
    QTest::newRow("bottom of the lower of two stacked")
        << stacked << QList<QRect> { { 0, 0, 800, 600 } } << QRect(100, 1108, 300, 84) << false
        << std::optional(bottomStrut(92, 100, 399));

    // Side by side, the right one shorter: below it lies no display.
    const QRect sideBySide(0, 0, 1600, 600);
    // The depth is 600 - 408 = 192, counted from the desktop's bottom. The other display ends at x
    // 799 and the strut starts at 900, so it isn't touched.
    QTest::newRow("bottom of the shorter right display")
        << sideBySide << QList<QRect> { { 0, 0, 800, 600 } } << QRect(900, 408, 300, 84) << false
        << std::optional(bottomStrut(192, 900, 1199));
    QTest::newRow("bottom of the left display")
        << sideBySide << QList<QRect> { { 800, 0, 800, 500 } } << QRect(100, 508, 300, 84) << false
        << std::optional(bottomStrut(92, 100, 399));
    // An empty rectangle stands for no dock and yields no strut rather than one of zero size.
    QTest::newRow("no dock") << single << QList<QRect> {} << QRect() << false << std::optional<DockStrut>();
}

void DockStrutTest::reservesOnlyItsOwnDisplay()
{
    QFETCH(QRect, desktop);
    QFETCH(QList<QRect>, others);
    QFETCH(QRect, dock);
    QFETCH(bool, top);
    QFETCH(std::optional<DockStrut>, strut);
    QCOMPARE(DockStrut::forDock(dock, top, desktop, others), strut);
}

void DockStrutTest::leavesTheFreePart_data()
{
    QTest::addColumn<QRect>("display");
    QTest::addColumn<QList<DockStrut>>("struts");
    QTest::addColumn<QRect>("available");

    const QRect left(0, 0, 800, 600);
    const QRect right(800, 0, 800, 600);
    const QRect desktop(0, 0, 1600, 600);
    QTest::newRow("nothing reserved") << left << QList<DockStrut> {} << left;
    QTest::newRow("a panel along the bottom of the left display")
        << left << QList<DockStrut> { bottomStrut(40, 0, 799) } << QRect(0, 0, 800, 560);
    // The span 0 to 799 ends one point before this display, so nothing is cut.
    QTest::newRow("the same panel leaves the right display alone")
        << right << QList<DockStrut> { bottomStrut(40, 0, 799) } << right;
    // The third number is the depth at the top. fromEdges takes no span, so the 30 points reach
    // this display too and leave 600 - 30 = 570.
    QTest::newRow("the older form reserves the whole edge")
        << right << QList<DockStrut> { DockStrut::fromEdges(0, 0, 30, 0, desktop) }
        << QRect(800, 30, 800, 570);
    // Depths at one edge aren't added: 60 wins over 40 and 600 - 60 = 540 remain, across the full
    // width although the spans don't overlap.
    QTest::newRow("the larger of two at one edge")
        << left << QList<DockStrut> { bottomStrut(40, 0, 99), bottomStrut(60, 100, 199) }
        << QRect(0, 0, 800, 540);
    // The right strut is measured from the desktop's edge at 1600, so its 70 points miss this
    // display and just the 50 at the left are taken.
    QTest::newRow("left and right edges") << left
                                          << QList<DockStrut> { DockStrut::fromEdges(50, 0, 0, 0, desktop),
                                                                DockStrut::fromEdges(0, 70, 0, 0, desktop) }
                                          << QRect(50, 0, 750, 600);
}

void DockStrutTest::leavesTheFreePart()
{
    QFETCH(QRect, display);
    QFETCH(QList<DockStrut>, struts);
    QFETCH(QRect, available);
    // This rectangle has to match desktop in the table, which fromEdges was given.
    QCOMPARE(DockStrut::available(display, QRect(0, 0, 1600, 600), struts), available);
}

QTEST_GUILESS_MAIN(DockStrutTest)
#include "DockStrutTest.moc"
