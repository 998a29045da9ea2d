/*
 * Feeds small JSON answers to the weather report code and compares what comes out: the headline
 * value and detail text, the structured snapshot, the hourly pairs and the texts used in requests.
 * A helper parses each answer and passes it on with a fixed clock, so the results do not depend on
 * when the tests run. Many rows hold incomplete or odd data: a missing reading gives a placeholder
 * or an empty field, while a missing current temperature must throw.
 */
#include "services/connection/WeatherReport.h"

#include "model/common/DomainError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime reportNow(QDate(2024, 5, 1), QTime(14, 15), QTimeZone::utc());

// Text that does not parse becomes an empty object here, so a typo in a row's JSON ends in the
// same DomainError as "{}", not in a parse error.
RemoteValue valueOf(const QByteArray &json, const QString &city = u"Berlin"_s)
{
    return WeatherReport::value(QJsonDocument::fromJson(json).object(), city, reportNow);
}

// Hour texts of five whole days from midnight of 1 May 2024, and a temperature for each.
QByteArray fiveDaysOfHours(int temperatures)
{
    QStringList hours;
    QStringList values;
    for (int i = 0; i < 120; ++i) {
        // Index i becomes a day and an hour, each padded to two digits: 38 gives day 1 + 38 / 24 =
        // 2 and hour 38 % 24 = 14, so 2024-05-02T14:00.
        hours.append(
            u"\"2024-05-%1T%2:00\""_s.arg(1 + i / 24, 2, 10, QChar(u'0')).arg(i % 24, 2, 10, QChar(u'0')));
    }
    // Hour i gets temperature i. A count below 120 leaves the later hours without one.
    for (int i = 0; i < temperatures; ++i) {
        values.append(QString::number(i));
    }
    // Only the "hourly" member is built, without outer braces, so that the caller can join it with
    // "current" in one object.
    return (u"\"hourly\":{\"time\":["_s + hours.join(u',') + u"],\"temperature_2m\":["_s + values.join(u',')
            + u"]}"_s)
        .toUtf8();
}

} // namespace

class WeatherReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheDetailLines_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("detail");
        // Halves round away from zero: -2.5 becomes -3 and the fourth high, 19.5, becomes 20. The
        // wind of 12.30 loses its trailing zero.
        QTest::newRow("full answer")
            << R"({"current":{"temperature_2m":-2.5,"weather_code":2,"wind_speed_10m":12.30},
                  "daily":{"temperature_2m_max":[18.2,20.4,21,19.5,17],"temperature_2m_min":[9.4,11,12,10,8],
                  "sunrise":["2024-05-01T05:43"],"sunset":["2024-05-01T20:51"]}})"_ba
            << "-3°"
            << "Berlin · Partly cloudy\nWind 12.3 km/h\nSunrise 05:43 · Sunset 20:51\nToday: 18° / 9°\n"
               "Day 2: 20° / 11°\nDay 3: 21° / 12°\nDay 4: 20° / 10°\nDay 5: 17° / 8°";
        // The highs decide how many day lines there are. Day 2 has no low, which is written as 0°.
        QTest::newRow("more highs than lows")
            << R"({"current":{"temperature_2m":20.5,"wind_speed_10m":7},
                  "daily":{"temperature_2m_max":[20.5,21.4],"temperature_2m_min":[10.5]}})"_ba
            << "21°"
            << "Berlin · Conditions unavailable\nWind 7 km/h\nToday: 21° / 11°\nDay 2: 21° / 0°";
        // A sunrise without a sunset drops the whole sun line, and without highs there are no day
        // lines.
        QTest::newRow("no highs, no wind, sunrise alone")
            << R"({"current":{"temperature_2m":0.4},"daily":{"sunrise":["2024-05-01T05:43"]}})"_ba
            << "0°"
            << "Berlin · Conditions unavailable\nWind — km/h";
        // One null among the highs removes all the day lines, even the one for the valid 1.
        QTest::newRow("wind null, highs holding a null")
            << R"({"current":{"temperature_2m":1,"wind_speed_10m":null},"daily":{"temperature_2m_max":[1,null]}})"_ba
            << "1°"
            << "Berlin · Conditions unavailable\nWind — km/h";
        QTest::newRow("fractional code is no code")
            << R"({"current":{"temperature_2m":1,"weather_code":2.5,"wind_speed_10m":0}})"_ba
            << "1°"
            << "Berlin · Conditions unavailable\nWind 0 km/h";
        QTest::newRow("wind in plain decimal, tiny")
            << R"({"current":{"temperature_2m":1,"wind_speed_10m":0.00005}})"_ba << "1°"
            << "Berlin · Conditions unavailable\nWind 0.00005 km/h";
        // Doubles of this size are 2048 apart, so the text shows the nearest one, ending in 7168
        // and not 7890, and written without an exponent.
        QTest::newRow("wind in plain decimal, huge")
            << R"({"current":{"temperature_2m":1,"wind_speed_10m":12345678901234567890}})"_ba << "1°"
            << "Berlin · Conditions unavailable\nWind 12345678901234567168 km/h";
        // 1e300 does not fit an int, so it has to count as no code before any conversion takes
        // place.
        QTest::newRow("code past the integer range")
            << R"({"current":{"temperature_2m":1,"weather_code":1e300,"wind_speed_10m":3.25}})"_ba
            << "1°"
            << "Berlin · Conditions unavailable\nWind 3.25 km/h";
    }
    void writesTheDetailLines()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, value);
        QFETCH(QString, detail);
        const RemoteValue result = valueOf(json);
        QCOMPARE(result.value.value_or(QString()), value);
        QCOMPARE(result.detail, detail);
        // The plain number list has to equal the snapshot's highs in each row, also where the
        // detail shows no day lines.
        QCOMPARE(result.numbers, result.weather->highs);
        QCOMPARE(result.updated, reportNow);
    }

    void fillsTheSnapshot()
    {
        // There is one day but two codes, and a sunrise but no sunset. Each list keeps its own
        // length, and the sunset becomes a dash here although the detail text would leave the sun
        // line out.
        const RemoteValue partial
            = valueOf(R"({"current":{"temperature_2m":3,"weather_code":61,"wind_direction_10m":270,
                          "relative_humidity_2m":81},"daily":{"sunrise":["2024-05-01T05:43"],"time":["2024-05-01"],
                          "weather_code":[61,3]}})");
        QCOMPARE(partial.subtitle, u"Rain"_s);
        QCOMPARE(partial.symbol, u"cloud.rain.fill"_s);
        QCOMPARE(partial.weather->sunrise, u"05:43"_s);
        QCOMPARE(partial.weather->sunset, u"—"_s);
        QCOMPARE(partial.weather->days, QStringList { u"2024-05-01"_s });
        QCOMPARE(partial.weather->codes, (QList<int> { 61, 3 }));
        // The fallback of -1 differs from the expected number, so a missing reading fails the
        // comparison and does not access an empty value.
        QCOMPARE(partial.weather->windDirection.value_or(-1), 270.0);
        QCOMPARE(partial.weather->humidity.value_or(-1), 81.0);
        QVERIFY(!partial.weather->wind && !partial.weather->windGusts && !partial.weather->precipitation);

        const RemoteValue noCode = valueOf(R"({"current":{"temperature_2m":3}})");
        QCOMPARE(noCode.symbol, u"cloud"_s);
        QCOMPARE(noCode.subtitle, u"Conditions unavailable"_s);
    }

    void pairsHoursFromTheCurrentOne_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("temperatures");
        QTest::addColumn<int>("pairs");
        QTest::addColumn<QString>("first");
        // The pairs start at the current time cut to its hour and stop after twelve or when the
        // data ends. 20:00 on the fifth day is index 4 * 24 + 20 = 116, which leaves 120 - 116 =
        // 4. Midnight on the third day is index 48, and 50 temperatures leave 2.
        QTest::newRow("twelve from 14:00") << "2024-05-01T14:15" << 120 << 12 << "2024-05-01T14:00";
        QTest::newRow("near the end") << "2024-05-05T20:00" << 120 << 4 << "2024-05-05T20:00";
        QTest::newRow("fewer temperatures than hours") << "2024-05-03T00:00" << 50 << 2 << "2024-05-03T00:00";
        QTest::newRow("no current time") << "" << 120 << 0 << "";
    }
    void pairsHoursFromTheCurrentOne()
    {
        QFETCH(QString, time);
        QFETCH(int, temperatures);
        QFETCH(int, pairs);
        QFETCH(QString, first);
        // An empty time leaves the key out of the JSON altogether; it is not sent as an empty
        // string.
        const QByteArray current = time.isEmpty()
            ? R"("current":{"temperature_2m":1})"_ba
            : (u"\"current\":{\"temperature_2m\":1,\"time\":\""_s + time + u"\"}"_s).toUtf8();
        const RemoteValue result = valueOf("{" + current + "," + fiveDaysOfHours(temperatures) + "}");
        QCOMPARE(result.weather->hourly.size(), pairs);
        // first() needs a non-empty list, and the row without a current time gives none.
        if (pairs > 0) {
            QCOMPARE(result.weather->hourly.first().first, first);
        }
    }

    void refusesAnAnswerWithoutCurrentTemperature()
    {
        // The three answers lack "current", have it as an array, and hold the temperature as a
        // string, which is refused and not converted to 20.
        for (const QByteArray &json :
             { "{}"_ba, R"({"current":[]})"_ba, R"({"current":{"temperature_2m":"20"}})"_ba }) {
            QVERIFY_THROWS_EXCEPTION(DomainError, valueOf(json));
        }
    }

    void writesCoordinates_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << 52.52 << "52.52";
        QTest::newRow("negative") << -0.1276 << "-0.1276";
        QTest::newRow("whole") << 52.0 << "52.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("tiny") << 0.00001 << "1e-05";
        // The sum is not the double nearest to 0.3, so it takes 17 digits to read back as the same
        // value.
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("pole") << -90.0 << "-90.0";
    }
    void writesCoordinates()
    {
        QFETCH(double, degrees);
        QFETCH(QString, text);
        QCOMPARE(WeatherReport::coordinateText(degrees), text);
    }

    void asksForTheCityAsTyped()
    {
        // In UTF-8 ã is two bytes, hence %C3%A3. The & has to become %26, or it would end the name
        // parameter early.
        QCOMPARE(WeatherReport::geocodingQuery(u"São Paulo & co"_s),
                 u"name=S%C3%A3o%20Paulo%20%26%20co&count=1&language=en"_s);
    }
};

QTEST_GUILESS_MAIN(WeatherReportTest)
#include "WeatherReportTest.moc"
