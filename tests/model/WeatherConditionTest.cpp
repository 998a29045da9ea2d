/*
 * Pins the text and choices that weather widgets show: labels and symbols for condition codes,
 * compass points, the face picked for a widget kind, formatted readings, strict dates and
 * placeholder wording. Qt Test pairs a slot with the slot of the same name ending in _data and
 * runs it once for each row, so a failing row is reported by its name. The expected values are
 * written out by hand, so a change in wording or rounding has to be made here as well.
 */
#include "model/routines/WeatherCondition.h"

#include "model/faces/WeatherFace.h"

#include <QTest>
#include <limits>

class WeatherConditionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Slots ending in _data are not run as tests themselves; renaming one side of a pair leaves
    // the test without its rows.
    void codes_data();
    void codes();
    void directions_data();
    void directions();
    void faces();
    void texts_data();
    void texts();
    void days();
    void placeholders_data();
    void placeholders();
};

void WeatherConditionTest::codes_data()
{
    // QFETCH asks for a column by this name and exact type, so both must match the declarations in
    // codes().
    QTest::addColumn<std::optional<int>>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("symbol");
    // A missing code must stay distinct from 0, which is a real code meaning "Clear".
    QTest::newRow("no code") << std::optional<int>() << "Conditions unavailable"
                             << "cloud";
    // Codes in the gaps between known values, here 4 and 44, get the same fallback as codes out of
    // range such as 100 and -1; they are not rounded to a neighbour.
    QTest::newRow("4") << std::optional<int>(4) << "Conditions unavailable"
                       << "cloud";
    QTest::newRow("44") << std::optional<int>(44) << "Conditions unavailable"
                        << "cloud";
    QTest::newRow("100") << std::optional<int>(100) << "Conditions unavailable"
                         << "cloud";
    QTest::newRow("-1") << std::optional<int>(-1) << "Conditions unavailable"
                        << "cloud";
    QTest::newRow("0") << std::optional<int>(0) << "Clear"
                       << "sun.max.fill";
    QTest::newRow("1") << std::optional<int>(1) << "Mostly clear"
                       << "sun.max.fill";
    QTest::newRow("2") << std::optional<int>(2) << "Partly cloudy"
                       << "cloud.sun.fill";
    QTest::newRow("3") << std::optional<int>(3) << "Overcast"
                       << "cloud.fill";
    QTest::newRow("48") << std::optional<int>(48) << "Fog"
                        << "cloud.fog.fill";
    QTest::newRow("55") << std::optional<int>(55) << "Drizzle"
                        << "cloud.drizzle.fill";
    // Shares its symbol with 55 but not its label, which is why the two lookups are compared
    // separately.
    QTest::newRow("57") << std::optional<int>(57) << "Freezing drizzle"
                        << "cloud.drizzle.fill";
    QTest::newRow("63") << std::optional<int>(63) << "Rain"
                        << "cloud.rain.fill";
    QTest::newRow("66") << std::optional<int>(66) << "Freezing rain"
                        << "cloud.rain.fill";
    QTest::newRow("77") << std::optional<int>(77) << "Snow"
                        << "cloud.snow.fill";
    QTest::newRow("82") << std::optional<int>(82) << "Rain showers"
                        << "cloud.rain.fill";
    QTest::newRow("86") << std::optional<int>(86) << "Snow showers"
                        << "cloud.snow.fill";
    QTest::newRow("95") << std::optional<int>(95) << "Thunderstorm"
                        << "cloud.bolt.rain.fill";
    QTest::newRow("99") << std::optional<int>(99) << "Thunderstorm with hail"
                        << "cloud.bolt.rain.fill";
}

void WeatherConditionTest::codes()
{
    QFETCH(std::optional<int>, code);
    QFETCH(QString, label);
    QFETCH(QString, symbol);
    QCOMPARE(WeatherCondition::label(code), label);
    QCOMPARE(WeatherCondition::symbol(code), symbol);
}

// The expected points fit eight sectors of 45 degrees, each centred on its point.
void WeatherConditionTest::directions_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("point");
    QTest::newRow("north") << 0.0 << "N";
    QTest::newRow("just before halfway") << 22.49 << "N";
    // 22.5 / 45 is exactly 0.5, and the tie goes to the next point clockwise, while 22.49 still
    // belongs to north.
    QTest::newRow("halfway goes clockwise") << 22.5 << "NE";
    QTest::newRow("east") << 90.0 << "E";
    QTest::newRow("south") << 180.0 << "S";
    // 337.5 / 45 is 7.5, which goes up to 8; that index has to wrap to 0, or it would run past the
    // eight points.
    QTest::newRow("halfway to north") << 337.5 << "N";
    QTest::newRow("almost a turn") << 359.9 << "N";
    // 450 - 360 = 90, so whole turns are dropped before the point is chosen.
    QTest::newRow("past a turn") << 450.0 << "E";
    QTest::newRow("negative") << -90.0 << "W";
    // Equals 337.5 after adding a turn. Rounding -0.5 away from zero would give -1 and "NW", so
    // the tie must go clockwise for negative angles too.
    QTest::newRow("negative half") << -22.5 << "N";
    QTest::newRow("negative diagonal") << -45.0 << "NW";
    // Neither NaN nor infinity can be turned into a sector index, so both must be caught before
    // any conversion to an integer.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "—";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "—";
}

void WeatherConditionTest::directions()
{
    QFETCH(double, degrees);
    QFETCH(QString, point);
    QCOMPARE(WeatherCondition::direction(degrees), point);
}

// A failed QCOMPARE leaves the function, so the first wrong mapping hides the ones after it.
void WeatherConditionTest::faces()
{
    QCOMPARE(WeatherFaces::face("weatherWind"), WeatherFace::wind);
    QCOMPARE(WeatherFaces::face("weatherDetailed"), WeatherFace::detailed);
    QCOMPARE(WeatherFaces::face("weatherSunCycle"), WeatherFace::sunCycle);
    QCOMPARE(WeatherFaces::face("weatherForecast"), WeatherFace::forecast);
    // Two kinds share the forecast face, so the mapping cannot be reversed to find the kind.
    QCOMPARE(WeatherFaces::face("weatherTodayForecast"), WeatherFace::forecast);
    QCOMPARE(WeatherFaces::face("weatherHourly"), WeatherFace::hourly);
    QCOMPARE(WeatherFaces::face("weatherCondition"), WeatherFace::condition);
    QCOMPARE(WeatherFaces::face("weatherCurrent"), WeatherFace::compact);
    QCOMPARE(WeatherFaces::face("weather"), WeatherFace::compact);
    // Matching is case-sensitive: the capital W makes this an unknown name, which falls back to
    // the compact face.
    QCOMPARE(WeatherFaces::face("WeatherWind"), WeatherFace::compact);
}

// The formatters run here, while the table is being built, and texts() only compares finished
// strings. To step into a wrong result, break in this function.
void WeatherConditionTest::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("half up") << WeatherFaces::temperature(21.5) << "22°";
    // Temperatures round ties away from zero, unlike the speed and precipitation rows below, so
    // the two kinds of reading cannot share one rounding helper.
    QTest::newRow("negative half away from zero") << WeatherFaces::temperature(-2.5) << "-3°";
    // The minus sign has to go when the rounded value is zero; -0.4 must not be shown as "-0°".
    QTest::newRow("small negative is zero") << WeatherFaces::temperature(-0.4) << "0°";
    QTest::newRow("negative zero") << WeatherFaces::temperature(-0.0) << "0°";
    QTest::newRow("below minus a half") << WeatherFaces::temperature(-0.6) << "-1°";
    QTest::newRow("not a number") << WeatherFaces::temperature(nan) << "—";
    QTest::newRow("infinite") << WeatherFaces::temperature(-infinity) << "—";
    // Finite but far beyond any integer type, so the range has to be checked before converting.
    QTest::newRow("beyond whole numbers") << WeatherFaces::temperature(1e300) << "—";
    QTest::newRow("speed") << WeatherFaces::speed(12.6) << "13 km/h";
    // Readings written like C's printf: an exact tie goes to the even neighbour.
    QTest::newRow("speed on a tie") << WeatherFaces::speed(12.5) << "12 km/h";
    // With 12.5 giving 12 and 13.5 giving 14, the pair tells ties-to-even apart from always
    // rounding up or down.
    QTest::newRow("speed on an odd tie") << WeatherFaces::speed(13.5) << "14 km/h";
    QTest::newRow("no speed") << WeatherFaces::speed(std::nullopt) << "—";
    QTest::newRow("speed not a number") << WeatherFaces::speed(nan) << "—";
    QTest::newRow("gusts") << WeatherFaces::gusts(30.2) << "Gusts 30 km/h";
    QTest::newRow("gusts on a tie") << WeatherFaces::gusts(0.5) << "Gusts 0 km/h";
    // The word "Gusts" stays when the value is unusable, whereas speed() gives the dash alone.
    QTest::newRow("gusts infinite") << WeatherFaces::gusts(infinity) << "Gusts —";
    QTest::newRow("precipitation") << WeatherFaces::precipitation(1.26) << "1.3 mm";
    // 1.25 is exact in binary, so it is a true tie and goes to the even digit 2; 1.26 is above the
    // tie and gives 1.3.
    QTest::newRow("precipitation on a tie") << WeatherFaces::precipitation(1.25) << "1.2 mm";
    // Plain printf would write "-0.0" here, so the sign of a rounded zero is removed for this
    // format as well.
    QTest::newRow("precipitation rounding to zero") << WeatherFaces::precipitation(-0.04) << "0.0 mm";
    QTest::newRow("no precipitation") << WeatherFaces::precipitation(std::nullopt) << "—";
    QTest::newRow("hour of a long label") << WeatherFaces::hourLabel("2025-01-06T14:00") << "14:00";
    // Shorter than the five characters kept from a long label, so it must come back uncut.
    QTest::newRow("short label whole") << WeatherFaces::hourLabel("9h") << "9h";
}

void WeatherConditionTest::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// Accepts only a zero-padded year-month-day that exists in the calendar, with nothing after it.
// The result is a QDate, which carries no time or zone.
void WeatherConditionTest::days()
{
    QCOMPARE(WeatherFaces::day("2025-01-06"), std::optional<QDate>(QDate(2025, 1, 6)));
    // A day whose local midnight is skipped by a daylight-saving change in some zones.
    QCOMPARE(WeatherFaces::day("2024-03-31"), std::optional<QDate>(QDate(2024, 3, 31)));
    QCOMPARE(WeatherFaces::day("06.01.2025"), std::nullopt);
    QCOMPARE(WeatherFaces::day("2025-1-6"), std::nullopt);
    // Correctly shaped, but February has no 30th; the shape alone is not enough.
    QCOMPARE(WeatherFaces::day("2025-02-30"), std::nullopt);
    QCOMPARE(WeatherFaces::day("2025-01-06T00:00"), std::nullopt);
    QCOMPARE(WeatherFaces::day(""), std::nullopt);
}

// With an entry present, the loading flag alone decides between "Loading…" and "Choose City".
void WeatherConditionTest::placeholders_data()
{
    QTest::addColumn<bool>("hasEntry");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing fetched") << false << false << "Choose City";
    QTest::newRow("fetch running") << true << true << "Loading…";
    // A city not found, or any other failure that left no reading: the user chooses again.
    QTest::newRow("failed") << true << false << "Choose City";
}

// Chains both steps: the flags select a placeholder, and that value selects the text.
void WeatherConditionTest::placeholders()
{
    QFETCH(bool, hasEntry);
    QFETCH(bool, loading);
    QFETCH(QString, text);
    QCOMPARE(WeatherFaces::placeholderText(WeatherFaces::placeholder(hasEntry, loading)), text);
}

// Runs with a QCoreApplication and no GUI. The generated .moc is included after the class because
// Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(WeatherConditionTest)
#include "WeatherConditionTest.moc"
