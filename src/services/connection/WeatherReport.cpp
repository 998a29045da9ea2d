/*
 * Builds the query texts for a city lookup and a forecast, and turns the two JSON answers into a
 * place and a display value, without sending anything or keeping state. The coordinates from
 * place() are what forecastQuery() needs, and the forecast's answer goes to value(). Coordinates
 * and the current temperature are required, and their absence throws. Other fields may be missing
 * or mistyped: the small readers in the anonymous namespace then give nothing or an empty list,
 * and the code after them leaves the part out or fills in a substitute.
 */
#include "services/connection/WeatherReport.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/routines/WeatherCondition.h"
#include "services/connection/ProviderData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <charconv>
#include <climits>
#include <cmath>

namespace WeatherReport {

namespace {

// Upper limit of the hour and temperature pairs kept in the snapshot, counted from the current
// hour.
constexpr int hourlyPairs = 12;

// Numbers as the answer gives them, in plain decimal without trailing zeros: 7, 12.3, 0.00005.
QString plain(double number)
{
    // Adding zero turns -0 into 0.
    QString text = formatLocaleFreeNumber(number + 0.0);
    if (text.endsWith(QLatin1String(".0"))) {
        text.chop(2);
    }
    return text;
}

// Half away from zero; a value past the 64-bit range (never sent) is written as a float.
QString rounded(double temperature)
{
    const double whole = std::round(temperature);
    // The limit lies just under 2^63, about 9.22e18, so the cast is defined. Going through an
    // integer also drops the sign of a negative zero: -0.4 gives 0, while -2.5 gives -3.
    if (std::isfinite(whole) && std::abs(whole) < 9.2e18) {
        return QString::number(static_cast<qint64>(whole));
    }
    return QString::number(whole, 'f', 0);
}

std::optional<double> numberOf(const QJsonValue &value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// JSON has one number type, so 3.0 counts as the whole number 3, while 3.5 gives nothing.
std::optional<int> wholeOf(const QJsonValue &value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // Range first: only then is the cast defined.
    if (number != std::trunc(number) || number < INT_MIN || number > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

// The array when every element is a number; empty otherwise (a null inside spoils it).
QList<double> numbers(const QJsonValue &value)
{
    QList<double> result;
    for (const QJsonValue &element : value.toArray()) {
        // Skipping just the bad element would move the later ones up a place, and the lists are
        // matched by index to days and hours.
        if (!element.isDouble()) {
            return {};
        }
        result.append(element.toDouble());
    }
    return result;
}

// The same all-or-nothing rule as numbers(), for texts.
QStringList texts(const QJsonValue &value)
{
    QStringList result;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString()) {
            return {};
        }
        result.append(element.toString());
    }
    return result;
}

QList<int> codes(const QJsonValue &value)
{
    QList<int> result;
    for (const QJsonValue &element : value.toArray()) {
        // A fraction or a value outside int spoils the whole list, just as a non-number does.
        const std::optional<int> code = wholeOf(element);
        if (!code) {
            return {};
        }
        result.append(*code);
    }
    return result;
}

// The whole list must be texts: a null on a later day also discards the first day's entry.
std::optional<QString> firstText(const QJsonValue &value)
{
    const QStringList list = texts(value);
    return list.isEmpty() ? std::nullopt : std::optional<QString>(list.first());
}

} // namespace

QString geocodingQuery(const QString &city)
{
    return ProviderData::query({ { QStringLiteral("name"), city },
                                 { QStringLiteral("count"), QStringLiteral("1") },
                                 { QStringLiteral("language"), QStringLiteral("en") } });
}

GeocodeCache::Place place(const QJsonValue &answer, const QString &typed)
{
    const QJsonArray results = answer.toObject().value(QLatin1String("results")).toArray();
    // A missing or mistyped list arrives here as an empty array and ends in the same "City not
    // found" as a search without hits. One element that is not an object spoils the answer even
    // though the first alone is used.
    const bool usable = !results.isEmpty()
        && std::all_of(results.begin(), results.end(),
                       [](const QJsonValue &result) { return result.isObject(); });
    const QJsonObject first = usable ? results.first().toObject() : QJsonObject();
    const std::optional<double> latitude = numberOf(first.value(QLatin1String("latitude")));
    const std::optional<double> longitude = numberOf(first.value(QLatin1String("longitude")));
    if (!latitude || !longitude) {
        throw DomainError::invalid(QStringLiteral("City not found. Try a nearby city."));
    }
    const QJsonValue name = first.value(QLatin1String("name"));
    // The service's spelling of the name is preferred; what the user typed stands in when there is
    // none.
    return { *latitude, *longitude, name.isString() ? name.toString() : typed };
}

QString coordinateText(double degrees)
{
    // Very small degrees are written with an exponent, 0.00005 as 5e-05; an exact zero takes the
    // ordinary path below.
    if (degrees != 0 && std::abs(degrees) < 0.0001) {
        char buffer[64];
        const auto result
            = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::scientific);
        // to_chars writes no terminating zero, so the length comes from the end pointer it
        // returns.
        return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    }
    return formatLocaleFreeNumber(degrees);
}

QString forecastQuery(double latitude, double longitude, bool fahrenheit)
{
    // The automatic time zone makes the times local to the place, so hours, sunrise and "Today"
    // are the city's own. Five forecast days also leave enough hours after the current one to fill
    // the hourly list. No wind unit is asked for, and value() labels the wind km/h whichever
    // temperature unit is chosen.
    return ProviderData::query(
        { { QStringLiteral("latitude"), coordinateText(latitude) },
          { QStringLiteral("longitude"), coordinateText(longitude) },
          { QStringLiteral("current"),
            QStringLiteral("temperature_2m,weather_code,wind_speed_10m,wind_direction_10m,wind_gusts_10m,"
                           "precipitation,relative_humidity_2m") },
          { QStringLiteral("daily"),
            QStringLiteral("temperature_2m_max,temperature_2m_min,sunrise,sunset,weather_code") },
          { QStringLiteral("hourly"), QStringLiteral("temperature_2m") },
          { QStringLiteral("forecast_days"), QStringLiteral("5") },
          { QStringLiteral("temperature_unit"),
            fahrenheit ? QStringLiteral("fahrenheit") : QStringLiteral("celsius") },
          { QStringLiteral("timezone"), QStringLiteral("auto") } });
}

RemoteValue value(const QJsonValue &answer, const QString &city, const QDateTime &now)
{
    const QJsonObject root = answer.toObject();
    const QJsonObject current = root.value(QLatin1String("current")).toObject();
    const std::optional<double> temperature = numberOf(current.value(QLatin1String("temperature_2m")));
    if (!temperature) {
        throw DomainError::invalid(QStringLiteral("Weather response is missing current conditions."));
    }
    // A missing or fractional code does not fail the reading; it goes on as an empty optional to
    // both the label and the symbol.
    const std::optional<int> code = wholeOf(current.value(QLatin1String("weather_code")));
    const QString condition = WeatherCondition::label(code);

    const QJsonObject daily = root.value(QLatin1String("daily")).toObject();
    const QList<double> highs = numbers(daily.value(QLatin1String("temperature_2m_max")));
    const QList<double> lows = numbers(daily.value(QLatin1String("temperature_2m_min")));
    const std::optional<QString> sunrise = firstText(daily.value(QLatin1String("sunrise")));
    const std::optional<QString> sunset = firstText(daily.value(QLatin1String("sunset")));

    const QJsonObject hourly = root.value(QLatin1String("hourly")).toObject();
    const QStringList hours = texts(hourly.value(QLatin1String("time")));
    const QList<double> hourTemperatures = numbers(hourly.value(QLatin1String("temperature_2m")));
    // The first 13 characters of an ISO time reach through the hour, so a time ending in T14:45
    // gives a key ending in T14:00. Without a current time the key is just ":00", which sorts
    // after any digit, and no hour is then taken below.
    const QString hourKey = current.value(QLatin1String("time")).toString().left(13) + QLatin1String(":00");

    const std::optional<double> wind = numberOf(current.value(QLatin1String("wind_speed_10m")));

    QString detail = city + QStringLiteral(" \u00B7 ") + condition;
    detail += QStringLiteral("\nWind ") + (wind ? plain(*wind) : QStringLiteral("\u2014"))
        + QStringLiteral(" km/h");
    // The line needs both times, while the snapshot below replaces each missing one with a dash by
    // itself. The last five characters of an ISO time without seconds are its hour and minute.
    if (sunrise && sunset) {
        detail += QStringLiteral("\nSunrise ") + sunrise->right(5) + QStringLiteral(" \u00B7 Sunset ")
            + sunset->right(5);
    }
    // The highs set the number of lines: without them no day is listed, and surplus lows are
    // ignored. The second entry is labelled "Day 2".
    for (qsizetype i = 0; i < highs.size(); ++i) {
        const QString label
            = i == 0 ? QStringLiteral("Today") : QStringLiteral("Day ") + QString::number(i + 1);
        const QString low = i < lows.size() ? rounded(lows[i]) : QStringLiteral("0");
        detail += u'\n' + label + QStringLiteral(": ") + rounded(highs[i]) + QStringLiteral("\u00B0 / ") + low
            + QStringLiteral("\u00B0");
    }

    WeatherSnapshot snapshot;
    snapshot.city = city;
    snapshot.wind = wind;
    snapshot.sunrise = sunrise ? sunrise->right(5) : QStringLiteral("\u2014");
    snapshot.sunset = sunset ? sunset->right(5) : QStringLiteral("\u2014");
    snapshot.highs = highs;
    snapshot.lows = lows;
    snapshot.days = texts(daily.value(QLatin1String("time")));
    // Either list can be shorter, or empty because one element spoiled it, so pairing stops at the
    // shorter one.
    const qsizetype paired = std::min(hours.size(), hourTemperatures.size());
    for (qsizetype i = 0; i < paired && snapshot.hourly.size() < hourlyPairs; ++i) {
        // ISO times of one format sort as text in time order, so no parsing is needed. The current
        // hour itself is kept: at 14:45 the pairs run from 14:00 to 01:00 the next day.
        if (!(hours[i] < hourKey)) {
            snapshot.hourly.append({ hours[i], hourTemperatures[i] });
        }
    }
    // These stay optional, so an absent reading remains distinct from a measured zero.
    snapshot.windDirection = numberOf(current.value(QLatin1String("wind_direction_10m")));
    snapshot.windGusts = numberOf(current.value(QLatin1String("wind_gusts_10m")));
    snapshot.precipitation = numberOf(current.value(QLatin1String("precipitation")));
    snapshot.humidity = numberOf(current.value(QLatin1String("relative_humidity_2m")));
    // Days, highs, lows and codes belong together by index, but each was read on its own and may
    // be empty or of another length, so check the size of each before indexing.
    snapshot.codes = codes(daily.value(QLatin1String("weather_code")));

    RemoteValue result;
    result.value = rounded(*temperature) + QStringLiteral("\u00B0");
    result.subtitle = condition;
    result.symbol = WeatherCondition::symbol(code);
    result.detail = detail;
    result.numbers = highs;
    result.updated = now;
    result.weather = snapshot;
    return result;
}

} // namespace WeatherReport
