/*
 * Tests the conversion between doubles and text that must look the same in every locale.
 * formatLocaleFreeNumber() is checked in both directions, because its text has to read back as the
 * same value through parseLocaleFreeNumber(). formatFixedDecimals() rounds to a given number of
 * decimals, loses digits by design and is checked in one direction only.
 */
#include "model/common/LocaleFreeNumber.h"

#include <QTest>
#include <limits>

class LocaleFreeNumberTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The text has at least one decimal, even for whole numbers, and never an exponent in these
    // rows.
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1500.0 << "1500.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("fraction") << 2.5 << "2.5";
        QTest::newRow("negative") << -4.0 << "-4.0";
        QTest::newRow("shortest that reads back") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("instant") << 1800000000.0 << "1800000000.0";
        QTest::newRow("instant with milliseconds") << 1800000000.125 << "1800000000.125";
        QTest::newRow("round hundred thousand") << 100000.0 << "100000.0";
        QTest::newRow("million") << 1e6 << "1000000.0";
        // Beyond 2^53 not every integer has a double of its own; the shortest digits are written
        // and filled up with zeros.
        QTest::newRow("beyond exact integers") << 1e21 << "1000000000000000000000.0";
        QTest::newRow("small") << 1e-7 << "0.0000001";
    }

    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatLocaleFreeNumber(value), text);
        QCOMPARE(parseLocaleFreeNumber(text), value);
    }

    void fixedDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Ties go to the even digit, as C's printf rounds the exact value.
        QTest::newRow("tie down to even") << 48.5 << 0 << "48";
        QTest::newRow("tie up to even") << 49.5 << 0 << "50";
        QTest::newRow("quarter, tie to even") << 12.25 << 1 << "12.2";
        // 12.35 has no exact binary form and is stored slightly lower, so it is no tie and goes
        // down. 12.25 in the row above is exact and does follow the even rule.
        QTest::newRow("just below a tie") << 12.35 << 1 << "12.3";
        QTest::newRow("eighth, tie to even") << 0.125 << 2 << "0.12";
        // The carry runs through every digit and lengthens the number: 99.96 becomes 100.0.
        QTest::newRow("rounds up past a digit") << 99.96 << 1 << "100.0";
        QTest::newRow("whole with a decimal") << 250.0 << 1 << "250.0";
        QTest::newRow("below zero") << -3.0 << 0 << "-3";
        QTest::newRow("negative tie to even") << -2.5 << 0 << "-2";
        // The sign goes when the rounded result is zero, not when the value is small: -0.4 gives
        // 0, but -2.5 keeps its sign as -2.
        QTest::newRow("negative zero has no sign") << -0.4 << 0 << "0";
        QTest::newRow("negative zero with decimals") << -0.04 << 1 << "0.0";
        QTest::newRow("no grouping") << 1234567.0 << 0 << "1234567";
        // Infinity comes out as a word; the number of decimals has no effect on it.
        QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << 0 << "inf";
    }

    void fixedDecimals()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(formatFixedDecimals(value, decimals), text);
    }

    void extremesReadBack()
    {
        // The largest double has 309 digits before the point, and the smallest one begins more
        // than 300 places after it. Both must be written out in full and still read back.
        for (const double value :
             { std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
               -std::numeric_limits<double>::min() }) {
            const QString text = formatLocaleFreeNumber(value);
            QVERIFY2(!text.contains(QLatin1Char('e')), qPrintable(text));
            QCOMPARE(parseLocaleFreeNumber(text), value);
        }
    }
};

QTEST_GUILESS_MAIN(LocaleFreeNumberTest)
#include "LocaleFreeNumberTest.moc"
