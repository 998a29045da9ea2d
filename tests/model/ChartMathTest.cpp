/*
 * Checks the arithmetic behind gauges, sparklines and contribution grids, with plain numbers and
 * sizes and no painting. Gauge, sparkline and opacity cases come from data tables that mix
 * ordinary values with missing, infinite and out-of-range ones. The grid tests work out the cell
 * size by hand and compare positions, then shrink the canvas until no cell fits.
 */
#include "model/faces/ChartMath.h"

#include <QTest>
#include <cmath>
#include <limits>

using ChartMath::ContributionCell;

class ChartMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gauge_data();
    void gauge();
    void sparkline_data();
    void sparkline();
    void contributionOpacity_data();
    void contributionOpacity();
    void contributionCells();
    void contributionsOnACanvasTooSmall();
};

// The fraction is the unrounded value divided by 100 and held between 0 and 1, while the label is
// rounded, halves away from zero, and not limited. So 150 fills the ring but still reads 150, and
// 20.1 gives 0.201 beside the label 20.
void ChartMathTest::gauge_data()
{
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("label");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("no reading") << std::optional<double>() << 0.0 << "—";
    QTest::newRow("42.4") << std::optional(42.4) << 0.424 << "42";
    QTest::newRow("87.5 rounds up") << std::optional(87.5) << 0.875 << "88";
    QTest::newRow("2.5 away from zero") << std::optional(2.5) << 0.025 << "3";
    QTest::newRow("-0.5 away from zero") << std::optional(-0.5) << 0.0 << "-1";
    QTest::newRow("-0.4 is 0, not -0") << std::optional(-0.4) << 0.0 << "0";
    QTest::newRow("150 fills the ring") << std::optional(150.0) << 1.0 << "150";
    // 1e20 does not fit in a 64-bit integer, so the label cannot be made by converting to one.
    QTest::newRow("beyond any integer") << std::optional(1e20) << 1.0 << "100000000000000000000";
    QTest::newRow("a small load, its own share") << std::optional(0.12) << 0.0012 << "0";
    QTest::newRow("20.1, not rounded to 20") << std::optional(20.1) << 0.201 << "20";
    QTest::newRow("not a number") << std::optional(nan) << 0.0 << "—";
    QTest::newRow("infinite") << std::optional(infinity) << 0.0 << "—";
}

void ChartMathTest::gauge()
{
    QFETCH(std::optional<double>, value);
    QFETCH(double, fraction);
    QFETCH(QString, label);
    QCOMPARE(ChartMath::gaugeFraction(value), fraction);
    QCOMPARE(ChartMath::gaugeLabel(value), label);
}

// Points are spread evenly over the width, and the largest value of the scale lies at y = 0.
// Values within 0 to 1 keep that scale, so 0.2 lands at 40 × 0.8 = 32. Larger ones are scaled from
// 0 to their maximum, so 10 out of 20 lands at 20.
void ChartMathTest::sparkline_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<QPointF>>("points");
    // A 100 × 40 line, y growing down.
    QTest::newRow("fixed scale 0 to 1")
        << QList<double> { 0.2, 0.5, 0.3 } << QList<QPointF> { { 0, 32 }, { 50, 20 }, { 100, 28 } };
    QTest::newRow("scale from 0") << QList<double> { 10, 20, 15 }
                                  << QList<QPointF> { { 0, 20 }, { 50, 0 }, { 100, 10 } };
    // A negative minimum becomes the bottom of the scale in place of 0.
    QTest::newRow("negative values") << QList<double> { -5, 5 } << QList<QPointF> { { 0, 40 }, { 100, 0 } };
    // A single value has no second point to draw a line to, and spacing by count minus one would
    // divide by zero.
    QTest::newRow("one value") << QList<double> { 3 } << QList<QPointF>();
    QTest::newRow("none") << QList<double>() << QList<QPointF>();
    QTest::newRow("not a number") << QList<double> { 1, std::numeric_limits<double>::quiet_NaN(), 2 }
                                  << QList<QPointF>();
    QTest::newRow("infinite") << QList<double> { 1, std::numeric_limits<double>::infinity() }
                              << QList<QPointF>();
    // Both values are finite, but their difference of 2e308 overflows to infinity.
    QTest::newRow("span beyond doubles") << QList<double> { -1e308, 1e308 } << QList<QPointF>();
}

void ChartMathTest::sparkline()
{
    QFETCH(QList<double>, values);
    QFETCH(QList<QPointF>, points);
    QCOMPARE(ChartMath::sparklinePoints(values, QSizeF(100, 40)), points);
}

// Positive values follow value / 12 + 0.25 up to a limit of 1, which 9 reaches exactly. Zero,
// negative values and NaN share the faint 0.1.
void ChartMathTest::contributionOpacity_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("opacity");
    QTest::newRow("0") << 0.0 << 0.1;
    QTest::newRow("negative") << -3.0 << 0.1;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.1;
    QTest::newRow("1") << 1.0 << 1.0 / 12 + 0.25;
    QTest::newRow("3") << 3.0 << 0.5;
    QTest::newRow("6") << 6.0 << 0.75;
    QTest::newRow("9") << 9.0 << 1.0;
    QTest::newRow("20") << 20.0 << 1.0;
}

void ChartMathTest::contributionOpacity()
{
    QFETCH(double, value);
    QFETCH(double, opacity);
    QCOMPARE(ChartMath::contributionOpacity(value), opacity);
}

void ChartMathTest::contributionCells()
{
    // 300 days: the first 55 are dropped and the rest fill all 35 columns; 0 marks the kept
    // ones, so a dropped day would show as a stronger cell.
    QList<double> days(300, 20);
    std::fill(days.begin() + 55, days.end(), 0);
    const QSizeF canvas(144, 30);
    // 35 columns have 34 gaps of 1 between them, which leaves 110 / 35, about 3.14, for a side.
    // The height would allow 24 / 7, about 3.43.
    const double side = (144.0 - 34) / 35; // bound by the width: (30 - 6) / 7 is larger
    const QList<ContributionCell> cells = ChartMath::contributionCells(days, canvas);
    QCOMPARE(cells.size(), 245);
    QVERIFY(
        std::all_of(cells.begin(), cells.end(), [](const ContributionCell &c) { return c.opacity == 0.1; }));
    QCOMPARE(cells.first().rect, QRectF(0, 0, side, side));
    // Cells run down a column of seven before moving right, so index 7 opens the second column.
    QCOMPARE(cells.at(7).rect, QRectF(side + 1, 0, side, side));
    QCOMPARE(cells.last().rect, QRectF(34 * (side + 1), 6 * (side + 1), side, side));
    QVERIFY(qFuzzyCompare(cells.last().rect.right(), 144.0));

    // Ten days: one full column and three cells at the top of the next.
    const QList<ContributionCell> ten = ChartMath::contributionCells(QList<double>(10, 1), canvas);
    QCOMPARE(ten.size(), 10);
    QCOMPARE(ten.at(6).rect.topLeft(), QPointF(0, 6 * (side + 1)));
    // Index 9 is column 1, row 2. The side is the same as for 300 days, so a short history does
    // not enlarge the cells.
    QCOMPARE(ten.at(9).rect.topLeft(), QPointF(side + 1, 2 * (side + 1)));

    QVERIFY(ChartMath::contributionCells({}, canvas).isEmpty());
}

// The gaps alone use up 34 of the width and 6 of the height. The first two canvases leave a side
// of exactly 0 and the third a negative one, and none of them may yield cells.
void ChartMathTest::contributionsOnACanvasTooSmall()
{
    const QList<double> days(20, 3);
    QVERIFY(ChartMath::contributionCells(days, QSizeF(34, 30)).isEmpty());
    QVERIFY(ChartMath::contributionCells(days, QSizeF(144, 6)).isEmpty());
    QVERIFY(ChartMath::contributionCells(days, QSizeF(10, 3)).isEmpty());
}

QTEST_APPLESS_MAIN(ChartMathTest)
#include "ChartMathTest.moc"
