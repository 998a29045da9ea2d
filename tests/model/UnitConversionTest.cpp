/*
 * Checks unit conversion from both sides: pairs that must convert, with their expected numbers,
 * and input that must be refused with a DomainError. Units are addressed by the same short names
 * that groups() lists, and the last test ties that list to convert by sending each listed unit
 * through it. Group names, their order and the number of units are fixed there too, so adding a
 * unit means changing this test.
 */
#include "model/tools/UnitConversion.h"

#include "model/common/DomainError.h"

#include <QSet>
#include <QTest>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

class UnitConversionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void converts_data();
    void converts();
    void refuses_data();
    void refuses();
    void listsEveryUnitOnce();
};

void UnitConversionTest::converts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("expected");

    QTest::newRow("km in m") << 1.0 << u"km"_s << u"m"_s << 1000.0;
    QTest::newRow("mi in km") << 1.0 << u"mi"_s << u"km"_s << 1.609344;
    // Data sizes step by 1000, not by 1024.
    QTest::newRow("GB in MB, decimal") << 1.0 << u"GB"_s << u"MB"_s << 1000.0;
    QTest::newRow("day in h") << 1.0 << u"day"_s << u"h"_s << 24.0;
    QTest::newRow("km/h in m/s") << 100.0 << u"km/h"_s << u"m/s"_s << 27.77777777777778;
    QTest::newRow("ft in in") << 1.0 << u"ft"_s << u"in"_s << 12.000000000000002;
    QTest::newRow("multiplies first") << 10.0 << u"m"_s << u"ft"_s << 32.808398950131235;
    QTest::newRow("°F in °C") << 212.0 << u"\u00B0F"_s << u"\u00B0C"_s << 100.0;
    QTest::newRow("K in °C") << 0.0 << u"K"_s << u"\u00B0C"_s << -273.15;
    QTest::newRow("°C in K") << 100.0 << u"\u00B0C"_s << u"K"_s << 373.15;
    QTest::newRow("°F in K") << 32.0 << u"\u00B0F"_s << u"K"_s << 273.15;
    // The two scales meet at -40, which makes a wrong sign or a shift applied in the wrong order
    // easy to see.
    QTest::newRow("-40 °C in °F") << -40.0 << u"\u00B0C"_s << u"\u00B0F"_s << -40.0;
    // 300 K is 26.85 °C, and 26.85 × 9 / 5 + 32 = 80.33; the digits after that are rounding in
    // double arithmetic.
    QTest::newRow("K in °F") << 300.0 << u"K"_s << u"\u00B0F"_s << 80.33000000000004;
    QTest::newRow("knot keeps its twelve decimals") << 1.0 << u"kn"_s << u"km/h"_s << 1.8519999999983998;
    QTest::newRow("3 cm in itself") << 3.0 << u"cm"_s << u"cm"_s << 3.0;
    QTest::newRow("7 cm goes through the factor twice") << 7.0 << u"cm"_s << u"cm"_s << 7.000000000000001;
    QTest::newRow("°C in itself") << 21.5 << u"\u00B0C"_s << u"\u00B0C"_s << 21.5;
    QTest::newRow("acre in m²") << 1.0 << u"acre"_s << u"m\u00B2"_s << 4046.8564224;
    QTest::newRow("US gal in L") << 1.0 << u"US gal"_s << u"L"_s << 3.785411784;
}

void UnitConversionTest::converts()
{
    QFETCH(double, value);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(double, expected);
    // Exact: the order of the operations is part of the rule.
    QCOMPARE(UnitConversion::convert(value, from, to), expected);
}

void UnitConversionTest::refuses_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    // Both units are known here, but they belong to different groups.
    QTest::newRow("length in mass") << 1.0 << u"km"_s << u"kg"_s;
    QTest::newRow("temperature in mass") << 1.0 << u"\u00B0C"_s << u"kg"_s;
    QTest::newRow("unknown unit") << 1.0 << u"furlong"_s << u"m"_s;
    // Unit names must match in full; a bare C is not read as degrees Celsius.
    QTest::newRow("degree sign missing") << 1.0 << u"C"_s << u"K"_s;
    QTest::newRow("infinite value") << std::numeric_limits<double>::infinity() << u"m"_s << u"ft"_s;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"\u00B0C"_s << u"K"_s;
    // The result overflows: no answer rather than ∞.
    QTest::newRow("result beyond a double") << 1e306 << u"km\u00B2"_s << u"m\u00B2"_s;
}

void UnitConversionTest::refuses()
{
    QFETCH(double, value);
    QFETCH(QString, from);
    QFETCH(QString, to);
    try {
        const double result = UnitConversion::convert(value, from, to);
        // Reached only when convert returns instead of throwing; the number in the message shows
        // what it made of the input.
        QFAIL(qPrintable(u"converted to "_s + QString::number(result)));
    } catch (const DomainError &error) {
        // The same message answers an unknown unit, a mismatched pair and a number that is not
        // finite.
        QCOMPARE(error.message(), u"Choose compatible units."_s);
    }
}

void UnitConversionTest::listsEveryUnitOnce()
{
    QStringList names;
    QStringList units;
    for (const UnitConversion::Group &group : UnitConversion::groups()) {
        names.append(group.name);
        units += group.units;
    }
    QCOMPARE(names,
             (QStringList { u"Length"_s, u"Mass"_s, u"Temperature"_s, u"Data"_s, u"Time"_s, u"Speed"_s,
                            u"Volume"_s, u"Area"_s }));
    QCOMPARE(units.size(), 37);
    // convert gets unit names without a group, so a name must not occur twice. The set drops
    // duplicates, and an equal size proves there are none.
    QCOMPARE(QSet<QString>(units.cbegin(), units.cend()).size(), 37);
    // Every linear unit converts to the first of its group.
    for (const UnitConversion::Group &group : UnitConversion::groups()) {
        for (const QString &unit : group.units) {
            // A listed unit that convert does not know would throw here, because the target comes
            // from the same group and so is always compatible. The name in the message tells which
            // unit gave a result that is not finite.
            QVERIFY2(std::isfinite(UnitConversion::convert(1, unit, group.units.first())), qPrintable(unit));
        }
    }
}

QTEST_GUILESS_MAIN(UnitConversionTest)
#include "UnitConversionTest.moc"
