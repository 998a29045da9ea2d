/*
 * Checks the geometry of a widget's panel: where it opens beside the pointer, how high it becomes
 * for its content, and where it goes when that height changes while it is open. Each data slot
 * feeds the slot of the same name, which calls a WidgetPanelPlacement function and compares the
 * result. Coordinates are y up, so an origin is the panel's lower left corner and its top is the
 * origin's y plus the height.
 */
#include "model/shell/WidgetPanelPlacement.h"

#include <QTest>
#include <limits>

class WidgetPanelPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placesBesideThePointer_data();
    void placesBesideThePointer();
    void fitsTheContent_data();
    void fitsTheContent();
    void refitsKeepingTheBottomEdge_data();
    void refitsKeepingTheBottomEdge();
};

void WidgetPanelPlacementTest::placesBesideThePointer_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("topDock");
    QTest::addColumn<QPointF>("origin");

    // A visible frame from (0, 50) to (1440, 900), y up; the panel is 390 wide.
    QTest::newRow("centred, above the pointer") << QPointF(700, 60) << 440.0 << false << QPointF(505, 125);
    // Centring would give x = 10 - 195 = -185; the panel is held 8 points inside the frame
    // instead. At the right edge the limit is 1440 - 8 - 390 = 1042.
    QTest::newRow("left edge") << QPointF(10, 60) << 440.0 << false << QPointF(8, 125);
    QTest::newRow("right edge") << QPointF(1435, 60) << 440.0 << false << QPointF(1042, 125);
    // The lowest allowed origin is 50 + 8 = 58, however far down the pointer is.
    QTest::newRow("never below the frame") << QPointF(700, -200) << 300.0 << false << QPointF(505, 58);
    // The panel's top may reach 900 - 8 = 892, so a height of 300 puts the origin at 592.
    QTest::newRow("pointer high up") << QPointF(700, 800) << 300.0 << false << QPointF(505, 592);
    QTest::newRow("top dock hangs from the top") << QPointF(700, 880) << 300.0 << true << QPointF(505, 490);
    // Both limits cannot hold here, and the upper one wins: 892 - 1000 = -108, below the frame's
    // bottom.
    QTest::newRow("taller than the frame keeps its top inside")
        << QPointF(700, 60) << 1000.0 << false << QPointF(505, -108);
}

void WidgetPanelPlacementTest::placesBesideThePointer()
{
    QFETCH(QPointF, pointer);
    QFETCH(double, height);
    QFETCH(bool, topDock);
    QFETCH(QPointF, origin);

    const QRectF visible(0, 50, 1440, 850);
    QCOMPARE(WidgetPanelPlacement::origin(pointer, QSizeF(390, height), visible, topDock), origin);
}

void WidgetPanelPlacementTest::fitsTheContent_data()
{
    QTest::addColumn<double>("fitting");
    QTest::addColumn<double>("visibleHeight");
    QTest::addColumn<double>("height");

    QTest::newRow("small content") << 150.0 << 850.0 << 200.0;
    QTest::newRow("content as it wants") << 420.0 << 850.0 << 420.0;
    QTest::newRow("tall content") << 900.0 << 850.0 << 610.0;
    // The screen leaves 48 less than its visible height: 500 - 48 = 452. The 610 limit is not
    // reached.
    QTest::newRow("short screen") << 900.0 << 500.0 << 452.0;
    // 230 - 48 = 182 is under the minimum of 200, and the minimum wins.
    QTest::newRow("very short screen") << 900.0 << 230.0 << 200.0;
    // NaN yields no height at all; -1 stands for the empty optional, as no real height is
    // negative.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 850.0 << -1.0;
}

void WidgetPanelPlacementTest::fitsTheContent()
{
    QFETCH(double, fitting);
    QFETCH(double, visibleHeight);
    QFETCH(double, height);

    QCOMPARE(WidgetPanelPlacement::fittedHeight(fitting, visibleHeight).value_or(-1), height);
    // The opening height takes no screen height, so just the 200 and 610 limits apply.
    QCOMPARE(WidgetPanelPlacement::openingHeight(150), 200.0);
    QCOMPARE(WidgetPanelPlacement::openingHeight(900), 610.0);
}

void WidgetPanelPlacementTest::refitsKeepingTheBottomEdge_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<double>("height");
    QTest::addColumn<QPointF>("origin");

    // The same visible frame as above, y up; a panel over a top dock alike.
    QTest::newRow("grows upwards") << QRectF(505, 125, 390, 300) << 500.0 << QPointF(505, 125);
    // With y up, keeping the bottom edge means keeping the origin, so a changed height moves just
    // the top edge.
    QTest::newRow("shrinks downwards") << QRectF(505, 125, 390, 500) << 300.0 << QPointF(505, 125);
    QTest::newRow("under a top dock, grows upwards")
        << QRectF(505, 290, 390, 300) << 500.0 << QPointF(505, 290);
    // Growing past the frame's top: held 8 points inside it, the bottom edge moving down.
    QTest::newRow("held below the top") << QRectF(505, 490, 390, 300) << 500.0 << QPointF(505, 392);
    // Taller than the frame: the top edge stays 8 points inside.
    QTest::newRow("taller than the frame") << QRectF(505, 100, 390, 300) << 900.0 << QPointF(505, -8);
}

void WidgetPanelPlacementTest::refitsKeepingTheBottomEdge()
{
    QFETCH(QRectF, frame);
    QFETCH(double, height);
    QFETCH(QPointF, origin);

    const QRectF visible(0, 50, 1440, 850);
    QCOMPARE(WidgetPanelPlacement::refitted(frame, height, visible), origin);
}

QTEST_APPLESS_MAIN(WidgetPanelPlacementTest)
#include "WidgetPanelPlacementTest.moc"
