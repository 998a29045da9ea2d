/*
 * Feeds hand-made bitmaps and luminance lists to Ink and checks the numbers that come back. The
 * path under test has three steps: luminances() turns pixel bytes into one value from 0 to 1 per
 * pixel, measure() condenses such a list into an InkReport, and the report's failures() turns its
 * numbers into messages. Each step is tested from its own hand-written input, so an error in one
 * does not hide in the next. The tests share no state; picture() and paint() build a fresh list
 * for each measurement.
 */
#include "model/diagnostics/Ink.h"

#include <QTest>
#include <vector>

// Makes InkReport usable as a test table column, which failures_data() and its QFETCH need.
Q_DECLARE_METATYPE(InkReport)

namespace {

// A picture of one luminance with a block of another, as the measure receives it.
QList<double> picture(int width, int height, double background)
{
    // One operand is widened before the multiplication, so the product is computed as qsizetype
    // and not as int.
    return QList<double>(qsizetype(width) * height, background);
}

// Pixels are stored row by row, so width is the length of a whole row and w only that of the
// block. Nothing is clipped: the caller must keep the block inside the picture.
void paint(QList<double> &pixels, int width, int x, int y, int w, int h, double level)
{
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            pixels[qsizetype(row) * width + column] = level;
        }
    }
}

} // namespace

// Qt Test runs the private slots as tests and pairs them by name: X_data() fills the table, then
// X() runs once per row. Renaming one of a pair without the other breaks the link.
class InkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void luminances();
    void unusableBitmaps();
    void uniformPictureHasNoInk();
    void backgroundIsTheFullestBinDarkestFirst_data();
    void backgroundIsTheFullestBinDarkestFirst();
    void contrastIsTheDifferenceAtHalfAPercent();
    void bottomBand_data();
    void bottomBand();
    void failures_data();
    void failures();
};

void InkTest::luminances()
{
    // Opaque white, transparent black, half-transparent red; then the same as 24-bit pixels.
    const std::vector<uchar> rgba { 255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 128 };
    // The second argument is the luminance behind the picture. The transparent pixel therefore
    // reads 0.5, although its colour bytes are black.
    const QList<double> fromRgba = Ink::luminances({ rgba.data(), 3, 1, 12, 32 }, 0.5);
    QCOMPARE(fromRgba.size(), 3);
    QVERIFY(qFuzzyCompare(fromRgba[0], 1.0));
    QCOMPARE(fromRgba[1], 0.5);
    // The colour is not premultiplied: red counts by its alpha and the rest is backdrop, here
    // 0.2126 * 0.502 + 0.498 * 0.5, about 0.356.
    const double alpha = 128 / 255.0;
    QVERIFY(qFuzzyCompare(fromRgba[2], 0.2126 * alpha + (1 - alpha) * 0.5));

    const std::vector<uchar> rgb { 0, 0, 255, 10, 20, 30 };
    // Without an alpha channel the backdrop of 0.9 must leave no trace in either pixel.
    const QList<double> fromRgb = Ink::luminances({ rgb.data(), 1, 2, 3, 24 }, 0.9);
    QCOMPARE(fromRgb.size(), 2);
    QVERIFY(qFuzzyCompare(fromRgb[0], 0.0722));
    QVERIFY(qFuzzyCompare(fromRgb[1], (0.2126 * 10 + 0.7152 * 20 + 0.0722 * 30) / 255.0));
}

void InkTest::unusableBitmaps()
{
    // Eight bytes are exactly two rows of two 16-bit pixels, so it is the depth that gets this
    // bitmap refused, not its size.
    const std::vector<uchar> sixteen(8, 200);
    QVERIFY(Ink::luminances({ nullptr, 2, 2, 8, 32 }, 0.5).isEmpty());
    QVERIFY(Ink::luminances({ sixteen.data(), 2, 2, 4, 16 }, 0.5).isEmpty());

    // A refused bitmap yields an empty list, so measure() has to cope with one even when it is
    // told a width of 2.
    const InkReport report = Ink::measure({}, 2, 2);
    QCOMPARE(report, InkReport {});
    QCOMPARE(report.failures("clock", 0.01, true, 1), QStringList { "draws almost nothing (0.000% ink)" });
}

void InkTest::uniformPictureHasNoInk()
{
    // 0.42 is not quite its bin's level of 13.5 / 32 = 0.421875, yet that small distance must not
    // show up in the report.
    QCOMPARE(Ink::measure(picture(40, 30, 0.42), 40, 2), InkReport {});
}

void InkTest::backgroundIsTheFullestBinDarkestFirst_data()
{
    QTest::addColumn<double>("dark");
    QTest::addColumn<double>("light");
    QTest::addColumn<double>("ink");
    // Half the pixels at each level: the darker bin is the background, so the lighter half is ink.
    QTest::newRow("equal halves") << 0.2 << 0.8 << 0.5;
    // Luminance 1 lies in bin 31 (level 0.984375), 0.99 in bin 30 (level 0.953125): 0.99 is
    // 0.036875 from the background and does not count as ink.
    QTest::newRow("top bins") << 0.99 << 1.0 << 0.0;
}

void InkTest::backgroundIsTheFullestBinDarkestFirst()
{
    QFETCH(double, dark);
    QFETCH(double, light);
    QFETCH(double, ink);
    // The light level fills rows 5 to 9, so both levels cover 50 pixels and only the tie rule can
    // pick the background.
    QList<double> pixels = picture(10, 10, dark);
    paint(pixels, 10, 0, 5, 10, 5, light);
    QCOMPARE(Ink::measure(pixels, 10, 2).ink, ink);
}

void InkTest::contrastIsTheDifferenceAtHalfAPercent()
{
    // 1000 pixels: the sixth largest difference; 100 pixels: the largest.
    QList<double> thousand = picture(100, 10, 0.5);
    // All seven levels are brighter than the background and sorted downwards, so the sixth
    // difference belongs to 0.7. Half a percent of 1000 is 5, which means five larger differences
    // are passed over.
    const double levels[] = { 0.95, 0.9, 0.85, 0.8, 0.75, 0.7, 0.65 };
    for (int i = 0; i < 7; ++i) {
        thousand[i] = levels[i];
    }
    // The background is the level of its bin, not the 0.5 that was painted: bin 15 gives 15.5 / 32
    // = 0.484375, and the contrast is 0.215625.
    QVERIFY(qFuzzyCompare(Ink::measure(thousand, 100, 2).contrast, 0.7 - 0.484375));

    // Half a percent of 100 pixels is less than one, so none is passed over and 0.9 decides, not
    // 0.7.
    QList<double> hundred = picture(10, 10, 0.5);
    hundred[0] = 0.9;
    hundred[1] = 0.7;
    QVERIFY(qFuzzyCompare(Ink::measure(hundred, 10, 2).contrast, 0.9 - 0.484375));
}

void InkTest::bottomBand_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("inkedRows");
    QTest::addColumn<double>("bottomEdge");
    // The band is the rows just above the two inset rows: 1 row below 24 rows, then height / 24
    // rows, at most 6. Inking that many rows fills it; one row fewer leaves it partly clear.
    QTest::newRow("23 rows, band of 1") << 20 << 23 << 1 << 1.0;
    // 48 / 24 gives 2 rows. For 200 rows the division gives 8, which the limit cuts to 6; for 23
    // it gives 0, which is raised to 1.
    QTest::newRow("48 rows, band of 2") << 20 << 48 << 2 << 1.0;
    QTest::newRow("48 rows, half the band") << 20 << 48 << 1 << 0.5;
    QTest::newRow("200 rows, band of 6") << 20 << 200 << 6 << 1.0;
    QTest::newRow("200 rows, five of six") << 20 << 200 << 5 << 5.0 / 6.0;
    // A picture too narrow or too low to hold a band reports 0, even though its bottom is painted.
    QTest::newRow("4 pixels wide, no band") << 4 << 30 << 3 << 0.0;
    QTest::newRow("3 rows, no band") << 20 << 3 << 1 << 0.0;
}

void InkTest::bottomBand()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, inkedRows);
    QFETCH(double, bottomEdge);
    // With 48 rows and one inked row, painting starts at row 45 and runs to 47. The band is rows
    // 44 and 45, so half of it is inked.
    QList<double> pixels = picture(width, height, 0.1);
    // Ink the inset rows as well: they must not count.
    paint(pixels, width, 0, std::max(0, height - 2 - inkedRows), width, std::min(height, inkedRows + 2), 0.9);
    // qFuzzyCompare works on relative differences and is of no use against 0, hence the 1 added on
    // both sides.
    QVERIFY(qFuzzyCompare(1 + Ink::measure(pixels, width, 2).bottomEdge, 1 + bottomEdge));
}

// A report lists ink, contrast and bottom edge, in that order. The ink floor is 0.01 in all rows,
// set in failures().
void InkTest::failures_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<InkReport>("report");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<double>("density");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("passes") << "clock" << InkReport { 0.2, 0.5, 0.0 } << true << 1.0 << QStringList {};
    QTest::newRow("ink equal to the floor passes")
        << "clock" << InkReport { 0.01, 0.5, 0.0 } << true << 1.0 << QStringList {};
    QTest::newRow("too little ink, contrast not judged")
        << "clock" << InkReport { 0.005, 0.01, 0.0 } << true << 1.0
        << QStringList { "draws almost nothing (0.500% ink)" };
    // A density above 1 does not raise the need: at 1.6 it is still 0.15.
    QTest::newRow("too little contrast")
        << "clock" << InkReport { 0.2, 0.1, 0.0 } << true << 1.6
        << QStringList { "no contrast against its background (0.10, needs 0.15)" };
    QTest::newRow("half density needs half the contrast")
        << "clock" << InkReport { 0.2, 0.08, 0.0 } << true << 0.5 << QStringList {};
    // The need is 0.15 * 0.5 = 0.075, stored slightly below that, so both it and the measured 0.07
    // print as 0.07.
    QTest::newRow("below the halved need")
        << "clock" << InkReport { 0.2, 0.07, 0.0 } << true << 0.5
        << QStringList { "no contrast against its background (0.07, needs 0.07)" };
    QTest::newRow("bottom edge of exactly 2 %")
        << "" << InkReport { 0.2, 0.5, 0.02 } << false << 1.0 << QStringList {};
    QTest::newRow("contrast and bottom edge")
        << "" << InkReport { 0.2, 0.1, 0.3 } << false << 1.0
        << QStringList { "no contrast against its background (0.10, needs 0.15)",
                         "content reaches the bottom edge with nowhere to go (30.0%)" };
    // As printf writes its numbers: an exact half goes to the even digit.
    QTest::newRow("a half of the last ink digit")
        << "" << InkReport { 1.0 / 1600, 0.5, 1.0 / 16 } << false << 1.0
        << QStringList { "draws almost nothing (0.062% ink)",
                         "content reaches the bottom edge with nowhere to go (6.2%)" };
    // 0.125 has an exact binary form and is a true tie, so it goes to the even 0.12.
    QTest::newRow("a half of the last contrast digit")
        << "clock" << InkReport { 0.2, 0.125, 0.0 } << true << 1.0
        << QStringList { "no contrast against its background (0.12, needs 0.15)" };
    QTest::newRow("scrolling renders keep their bottom edge")
        << "" << InkReport { 0.2, 0.5, 0.3 } << true << 1.0 << QStringList {};
    // An empty report has no ink and would fail the floor in another family; here the family name
    // alone decides.
    QTest::newRow("separator is never judged")
        << "separator" << InkReport {} << false << 1.0 << QStringList {};
    QTest::newRow("space is never judged") << "space" << InkReport {} << false << 1.0 << QStringList {};
}

void InkTest::failures()
{
    QFETCH(QString, family);
    QFETCH(InkReport, report);
    QFETCH(bool, scrolls);
    QFETCH(double, density);
    QFETCH(QStringList, messages);
    QCOMPARE(report.failures(family, 0.01, scrolls, density), messages);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(InkTest)
#include "InkTest.moc"
