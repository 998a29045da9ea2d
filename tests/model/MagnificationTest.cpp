/*
 * Tests the two calculations behind a row of tiles that grow near the pointer. centres() turns
 * widths, spacing and inset into the middle of each tile, and factor() turns the distance between
 * the pointer and one such middle into a scale. Both are called as plain functions with nothing
 * kept between calls, so each table row stands alone.
 */
#include "model/dock/Magnification.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <optional>

class MagnificationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void centresFollowWidthsAndSpacing_data();
    void centresFollowWidthsAndSpacing();
    void factorFallsOffWithDistance_data();
    void factorFallsOffWithDistance();
};

void MagnificationTest::centresFollowWidthsAndSpacing_data()
{
    QTest::addColumn<QList<double>>("widths");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("inset");
    QTest::addColumn<QList<double>>("centres");

    // Each centre is the tile's start plus half its width. The starts are 10, then 10 + 56 + 7 =
    // 73, then 73 + 140 + 7 = 220, which gives 38, 143 and 248.
    QTest::newRow("row inset") << QList<double> { 56, 140, 56 } << 7.0 << 10.0
                               << QList<double> { 38, 143, 248 };
    QTest::newRow("drag space") << QList<double> { 140, 140, 140 } << 8.0 << 0.0
                                << QList<double> { 70, 218, 366 };
    // Without tiles there are no centres, and the inset alone must not produce one.
    QTest::newRow("empty row") << QList<double> {} << 7.0 << 10.0 << QList<double> {};
}

void MagnificationTest::centresFollowWidthsAndSpacing()
{
    QFETCH(QList<double>, widths);
    QFETCH(double, spacing);
    QFETCH(double, inset);
    QFETCH(QList<double>, centres);

    QCOMPARE(Magnification::centres(widths, spacing, inset), centres);
}

// The expected values lie on a cosine curve, 1 + 0.04 * (1 + cos(pi * d / 150)) for a distance d
// up to 150. At d = 100 the cosine is -0.5, which gives 1.02.
void MagnificationTest::factorFallsOffWithDistance_data()
{
    QTest::addColumn<std::optional<double>>("pointer");
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<double>("factor");

    // The tile's centre is at 200.
    QTest::newRow("on the centre") << std::optional(200.0) << false << 1.08;
    QTest::newRow("25 points") << std::optional(225.0) << false << 1.0746;
    // 125 lies 75 to the left of the centre, half the reach, and gets half the growth. Only the
    // distance counts, not the side.
    QTest::newRow("halfway, either side") << std::optional(125.0) << false << 1.04;
    QTest::newRow("100 points") << std::optional(300.0) << false << 1.02;
    QTest::newRow("125 points") << std::optional(75.0) << false << 1.0054;
    // The curve meets 1.0 exactly at the reach of 150, so a tile does not jump as the pointer
    // passes that point.
    QTest::newRow("at the reach") << std::optional(350.0) << false << 1.0;
    QTest::newRow("beyond the reach") << std::optional(900.0) << false << 1.0;
    QTest::newRow("no pointer") << std::optional<double>() << false << 1.0;
    // The pointer is right on the centre, where growth is largest, so only the reduced-motion flag
    // can hold the factor at 1.
    QTest::newRow("reduced motion") << std::optional(200.0) << true << 1.0;
    // NaN would spread through the arithmetic into the tile's size, so it must give the resting
    // factor, as a missing pointer does.
    QTest::newRow("not a number") << std::optional(std::numeric_limits<double>::quiet_NaN()) << false << 1.0;
    QTest::newRow("infinitely far") << std::optional(std::numeric_limits<double>::infinity()) << false << 1.0;
}

void MagnificationTest::factorFallsOffWithDistance()
{
    QFETCH(std::optional<double>, pointer);
    QFETCH(bool, reduceMotion);
    QFETCH(double, factor);

    // The table is rounded to four decimals, so half a unit of the last one is allowed: the curve
    // gives 1.07464 at 25 points, where the table says 1.0746.
    QVERIFY(std::abs(Magnification::factor(pointer, 200, reduceMotion) - factor) < 0.00005);
}

// No application object is created, since the tests only call functions on numbers and need no
// event loop.
QTEST_APPLESS_MAIN(MagnificationTest)
#include "MagnificationTest.moc"
