/*
 * Checks how a slider's value is turned into text, where the suffix alone selects the number
 * format. Scales and seconds get two decimals, pixels are cut to a whole number, and percent
 * values are fractions multiplied by 100 first.
 */
#include "model/settings/SliderReadout.h"

#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

class SliderReadoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheValueInItsUnit_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("readout");
        QTest::newRow("half a scale") << 0.5 << u"×"_s << u"0.50×"_s;
        QTest::newRow("whole scale") << 1.0 << u"×"_s << u"1.00×"_s;
        // 0.855 has no exact binary form and is stored slightly below, so it rounds down to 0.85.
        // The tie in the next row is exact, since 0.125 is a power of two.
        QTest::newRow("scale rounds to two places") << 0.855 << u"×"_s << u"0.85×"_s;
        QTest::newRow("a tie goes to the even digit") << 0.125 << u"×"_s << u"0.12×"_s;
        QTest::newRow("seconds on a tie") << 0.625 << u"s"_s << u"0.62 s"_s;
        QTest::newRow("pixels") << 24.0 << u"px"_s << u"24 px"_s;
        QTest::newRow("pixels never round up") << 0.999 << u"px"_s << u"0 px"_s;
        QTest::newRow("pixels truncated") << 12.7 << u"px"_s << u"12 px"_s;
        // The cut leaves a plain 0, with no minus sign in front.
        QTest::newRow("negative truncated toward zero") << -0.5 << u"px"_s << u"0 px"_s;
        QTest::newRow("no percent") << 0.0 << u"%"_s << u"0 %"_s;
        QTest::newRow("a fraction as percent") << 0.35 << u"%"_s << u"35 %"_s;
        QTest::newRow("another fraction") << 0.8 << u"%"_s << u"80 %"_s;
        QTest::newRow("seconds keep two decimals") << 5.0 << u"s"_s << u"5.00 s"_s;
        QTest::newRow("no delay") << 0.0 << u"s"_s << u"0.00 s"_s;
        QTest::newRow("default show delay") << 0.12 << u"s"_s << u"0.12 s"_s;
        // The readout does not clamp: a stored value outside the slider's range is shown as it is.
        QTest::newRow("edge gap above the slider's range") << 150.0 << u"px"_s << u"150 px"_s;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"px"_s << u"0 px"_s;
        // The number is held at 2^63 - 1024, the largest double below 2^63, so that it still fits
        // a signed 64-bit integer.
        QTest::newRow("beyond any integer") << 1e300 << u"%"_s << u"9223372036854774784 %"_s;
    }

    void readsTheValueInItsUnit()
    {
        QFETCH(double, value);
        QFETCH(QString, suffix);
        QFETCH(QString, readout);
        QCOMPARE(SliderReadout::text(value, suffix), readout);
    }
};

QTEST_GUILESS_MAIN(SliderReadoutTest)

#include "SliderReadoutTest.moc"
