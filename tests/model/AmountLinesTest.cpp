/*
 * Checks how AmountLines::wrap() splits an amount, using a table of amounts, widths and line
 * limits. Each row gives the expected lines and whether they fit; the measuring function passed in
 * counts characters, so widths can be checked by counting.
 */
#include "model/tools/AmountLines.h"

#include <QTest>

using namespace Qt::StringLiterals;

// How a formatted amount is broken into lines: between groups of digits only, each line as long
// as the width allows. Every character is one unit wide here.
class AmountLinesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrap_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("maximumLines");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("fits");

        // Nine characters in a width of nine: an exact fit counts as fitting.
        QTest::newRow("on one line") << u"$1,000.00"_s << 9.0 << 3 << QStringList { u"$1,000.00"_s } << true;
        QTest::newRow("the sign stays with the digits")
            << u"-$10,000,000.00"_s << 6.0 << 3 << QStringList { u"-$10,"_s, u"000,"_s, u"000.00"_s } << true;
        QTest::newRow("a currency after the digits stays with them")
            << u"1\u00a0000\u00a0000,00\u00a0€"_s << 8.0 << 3
            << QStringList { u"1\u00a0000\u00a0"_s, u"000,00\u00a0€"_s } << true;
        QTest::newRow("Indian grouping")
            << u"₹1,00,00,000.00"_s << 6.0 << 3 << QStringList { u"₹1,00,"_s, u"00,"_s, u"000.00"_s } << true;
        // "1,000," needs 6 of 4 units, so "1," stands alone. The second line is the last one
        // allowed and takes the whole rest, 11 units wide, hence false.
        QTest::newRow("more than the lines hold")
            << u"1,000,000,000"_s << 4.0 << 2 << QStringList { u"1,"_s, u"000,000,000"_s } << false;
        QTest::newRow("no group to break at")
            << u"¥1000000"_s << 4.0 << 3 << QStringList { u"¥1000000"_s } << false;
        // The cents stay with the digits before them, never alone on a line of their own.
        QTest::newRow("cents after the group that would fit without them")
            << u"$1,000,000.00"_s << 11.0 << 3 << QStringList { u"$1,000,"_s, u"000.00"_s } << true;
        // "1.000.000," would fill the 10 units exactly, but this comma is the decimal sign and no
        // place to break.
        QTest::newRow("cents after a decimal comma")
            << u"1.000.000,00\u00a0€"_s << 10.0 << 3 << QStringList { u"1.000."_s, u"000,00\u00a0€"_s }
            << true;
        QTest::newRow("cents of digits without groups")
            << u"$1000000000.00"_s << 11.0 << 3 << QStringList { u"$1000000000.00"_s } << false;
        // Here the last comma is a grouping sign like the one before it, so "000" is a group and
        // may stand alone, unlike cents.
        QTest::newRow("groups alike to the end")
            << u"¥1,000,000"_s << 7.0 << 3 << QStringList { u"¥1,000,"_s, u"000"_s } << true;
    }
    void wrap()
    {
        QFETCH(QString, amount);
        QFETCH(double, width);
        QFETCH(int, maximumLines);
        QFETCH(QStringList, lines);
        QFETCH(bool, fits);
        const AmountLines::Lines wrapped = AmountLines::wrap(
            amount, width, maximumLines, [](QStringView text) { return double(text.size()); });
        QCOMPARE(wrapped.lines, lines);
        QCOMPARE(wrapped.fits, fits);
    }
};

QTEST_GUILESS_MAIN(AmountLinesTest)
#include "AmountLinesTest.moc"
