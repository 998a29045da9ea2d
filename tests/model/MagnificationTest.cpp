#include "model/dock/Magnification.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<Magnification::Span>)

namespace {

// A row of tiles that all grow, from the row's inset of 10 points, magnified for the pointer.
QList<Magnification::Span> tiles(const QList<double> &widths, double spacing, std::optional<double> pointer)
{
    const QList<double> centres = Magnification::centres(widths, spacing, 10);
    QList<Magnification::Span> row;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        row.append({ centres.at(i) - widths.at(i) / 2, widths.at(i),
                     Magnification::factor(pointer, centres.at(i), false) });
    }
    return row;
}

// The space between each span and the next as drawn, each scaled about its middle.
QList<double> drawnGaps(const QList<Magnification::Span> &row, const QList<double> &factors)
{
    QList<double> gaps;
    for (qsizetype i = 0; i + 1 < row.size(); ++i) {
        const Magnification::Span &left = row.at(i);
        const Magnification::Span &right = row.at(i + 1);
        gaps.append(right.left + right.width * (1 - factors.at(i + 1)) / 2
                    - (left.left + left.width * (1 + factors.at(i)) / 2));
    }
    return gaps;
}

} // namespace

class MagnificationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void centresFollowWidthsAndSpacing_data();
    void centresFollowWidthsAndSpacing();
    void factorFallsOffWithDistance_data();
    void factorFallsOffWithDistance();
    void fittedMakesRoomBetweenNeighbours_data();
    void fittedMakesRoomBetweenNeighbours();
    void fittedKeepsTilesApartAlongTheRow_data();
    void fittedKeepsTilesApartAlongTheRow();
};

void MagnificationTest::centresFollowWidthsAndSpacing_data()
{
    QTest::addColumn<QList<double>>("widths");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("inset");
    QTest::addColumn<QList<double>>("centres");

    QTest::newRow("row inset") << QList<double> { 56, 140, 56 } << 7.0 << 10.0
                               << QList<double> { 38, 143, 248 };
    QTest::newRow("drag space") << QList<double> { 140, 140, 140 } << 8.0 << 0.0
                                << QList<double> { 70, 218, 366 };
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

void MagnificationTest::factorFallsOffWithDistance_data()
{
    QTest::addColumn<std::optional<double>>("pointer");
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<double>("factor");

    // The tile's centre is at 200.
    QTest::newRow("on the centre") << std::optional(200.0) << false << 1.08;
    QTest::newRow("25 points") << std::optional(225.0) << false << 1.0746;
    QTest::newRow("halfway, either side") << std::optional(125.0) << false << 1.04;
    QTest::newRow("100 points") << std::optional(300.0) << false << 1.02;
    QTest::newRow("125 points") << std::optional(75.0) << false << 1.0054;
    QTest::newRow("at the reach") << std::optional(350.0) << false << 1.0;
    QTest::newRow("beyond the reach") << std::optional(900.0) << false << 1.0;
    QTest::newRow("no pointer") << std::optional<double>() << false << 1.0;
    QTest::newRow("reduced motion") << std::optional(200.0) << true << 1.0;
    QTest::newRow("not a number") << std::optional(std::numeric_limits<double>::quiet_NaN()) << false << 1.0;
    QTest::newRow("infinitely far") << std::optional(std::numeric_limits<double>::infinity()) << false << 1.0;
}

void MagnificationTest::factorFallsOffWithDistance()
{
    QFETCH(std::optional<double>, pointer);
    QFETCH(bool, reduceMotion);
    QFETCH(double, factor);

    QVERIFY(std::abs(Magnification::factor(pointer, 200, reduceMotion) - factor) < 0.00005);
}

void MagnificationTest::fittedMakesRoomBetweenNeighbours_data()
{
    QTest::addColumn<QList<Magnification::Span>>("row");
    QTest::addColumn<QList<double>>("factors");

    // Tiles 28 wide, 7 apart, the pointer between them: the bump fits as it is.
    QTest::newRow("room to spare") << tiles({ 28, 28 }, 7, 41.5) << QList<double> { 1.0773, 1.0773 };
    // Two 140-point tiles ask 2.89 points each of a 7-point gap; half of it stays clear.
    QTest::newRow("two wide tiles, pointer between")
        << tiles({ 140, 140 }, 7, 153.5) << QList<double> { 1.025, 1.025 };
    // At its peak a 280-point tile asks 11.2 points on either side, more than the whole gap.
    QTest::newRow("very wide tile at its peak") << tiles({ 280, 64 }, 7, 150) << QList<double> { 1.025, 1.0 };
    QTest::newRow("tiles that touch") << tiles({ 140, 140 }, 0, 150) << QList<double> { 1.0, 1.0 };
    // The add button does not grow and leaves the tile its share only.
    QTest::newRow("beside a fixed neighbour")
        << QList<Magnification::Span> { { 10, 140, 1.08 }, { 157, 28, 1 } } << QList<double> { 1.05, 1.0 };
    QTest::newRow("no pointer") << tiles({ 140, 140 }, 7, std::nullopt) << QList<double> { 1.0, 1.0 };
    QTest::newRow("empty row") << QList<Magnification::Span> {} << QList<double> {};
}

void MagnificationTest::fittedMakesRoomBetweenNeighbours()
{
    QFETCH(QList<Magnification::Span>, row);
    QFETCH(QList<double>, factors);

    const QList<double> fitted = Magnification::fitted(row);
    QCOMPARE(fitted.size(), factors.size());
    for (qsizetype i = 0; i < factors.size(); ++i) {
        QVERIFY2(std::abs(fitted.at(i) - factors.at(i)) < 0.00005,
                 qPrintable(QString::number(fitted.at(i), 'f', 6)));
    }
}

void MagnificationTest::fittedKeepsTilesApartAlongTheRow_data()
{
    QTest::addColumn<QList<double>>("widths");
    QTest::addColumn<double>("spacing");

    QTest::newRow("everyday dock") << QList<double> { 64, 190, 68, 180, 92, 140 } << 7.0;
    QTest::newRow("wide tiles") << QList<double> { 280, 248, 220, 70 } << 7.0;
    QTest::newRow("tight spacing") << QList<double> { 140, 140, 70, 28 } << 2.0;
    QTest::newRow("no spacing") << QList<double> { 140, 140 } << 0.0;
    QTest::newRow("widest spacing") << QList<double> { 280, 64, 280 } << 24.0;
}

// The pointer travels the whole row: no two tiles ever come closer than half their spacing, no
// tile grows beyond the bump, and the factors change smoothly, so the tiles glide.
void MagnificationTest::fittedKeepsTilesApartAlongTheRow()
{
    QFETCH(QList<double>, widths);
    QFETCH(double, spacing);

    double length = 20 - spacing;
    for (const double width : widths) {
        length += width + spacing;
    }
    QList<double> previous;
    for (double pointer = -40; pointer <= length + 40; pointer += 0.5) {
        const QList<Magnification::Span> row = tiles(widths, spacing, pointer);
        const QList<double> fitted = Magnification::fitted(row);
        const QString where = u"pointer at "_s + QString::number(pointer);
        for (const double gap : drawnGaps(row, fitted)) {
            QVERIFY2(gap >= spacing * Magnification::clearShare - 1e-9, qPrintable(where));
        }
        for (qsizetype i = 0; i < row.size(); ++i) {
            QVERIFY2(fitted.at(i) >= 1 && fitted.at(i) <= row.at(i).factor, qPrintable(where));
            if (!previous.isEmpty()) {
                QVERIFY2(std::abs(fitted.at(i) - previous.at(i)) < 0.002, qPrintable(where));
            }
        }
        previous = fitted;
    }
}

QTEST_APPLESS_MAIN(MagnificationTest)
#include "MagnificationTest.moc"
