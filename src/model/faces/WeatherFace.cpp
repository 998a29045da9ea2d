/*
 * Turns weather readings and widget kinds into the face to draw and the short texts on it. Each
 * function works from its arguments alone, so they can be called in any order. A reading that is
 * absent or not finite is caught before formatting and becomes a dash. Speeds, gusts and
 * precipitation share one number formatter, while temperatures are rounded separately, by another
 * rule for ties.
 */
#include "model/faces/WeatherFace.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace WeatherFaces {

namespace {

const QString missing = u"—"_s;
// Far beyond any temperature, well inside a 64-bit whole number.
constexpr double largestTemperature = 1e15;

// Written as C's printf writes it in the POSIX locale: an exact tie goes to the even neighbour
// (12.5 km/h reads 12), the point is always a point, and a negative zero reads 0.
QString fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, so with the 0 or 1 decimals asked for
    // here the text fits and the error code needs no check.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    QString result = QString::fromLatin1(text, written.ptr - text);
    // Looks at the written digits, not the value: -0.04 with one decimal is written as "-0.0",
    // holds no digit from 1 to 9, and so loses its sign.
    const bool zero
        = std::none_of(result.cbegin(), result.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (zero && result.startsWith(u'-')) {
        result.remove(0, 1);
    }
    return result;
}

} // namespace

WeatherFace face(const QString &kind)
{
    if (kind == "weatherWind"_L1) {
        return WeatherFace::wind;
    }
    if (kind == "weatherDetailed"_L1) {
        return WeatherFace::detailed;
    }
    if (kind == "weatherSunCycle"_L1) {
        return WeatherFace::sunCycle;
    }
    if (kind == "weatherForecast"_L1 || kind == "weatherTodayForecast"_L1) {
        return WeatherFace::forecast;
    }
    if (kind == "weatherHourly"_L1) {
        return WeatherFace::hourly;
    }
    if (kind == "weatherCondition"_L1) {
        return WeatherFace::condition;
    }
    return WeatherFace::compact;
}

QString temperature(double value)
{
    // Must come before the cast below, since converting a NaN or an out-of-range double to an
    // integer is undefined behaviour.
    if (!std::isfinite(value) || std::abs(value) > largestTemperature) {
        return missing;
    }
    // The cast of the rounded value also turns a negative zero into 0.
    const auto whole = static_cast<qint64>(std::round(value));
    return QString::number(whole) + u'°';
}

QString speed(std::optional<double> kilometresPerHour)
{
    if (!kilometresPerHour || !std::isfinite(*kilometresPerHour)) {
        return missing;
    }
    return fixed(*kilometresPerHour, 0) + u" km/h"_s;
}

QString gusts(double kilometresPerHour)
{
    if (!std::isfinite(kilometresPerHour)) {
        return u"Gusts "_s + missing;
    }
    return u"Gusts "_s + fixed(kilometresPerHour, 0) + u" km/h"_s;
}

QString precipitation(std::optional<double> millimetres)
{
    if (!millimetres || !std::isfinite(*millimetres)) {
        return missing;
    }
    return fixed(*millimetres, 1) + u" mm"_s;
}

QString hourLabel(const QString &label)
{
    // An hourly label such as "2024-05-01T14:00" gives "14:00".
    return label.size() <= 5 ? label : label.right(5);
}

std::optional<QDate> day(const QString &text)
{
    // The anchored shape refuses a text that goes on after the date, such as "2024-05-01T14:00",
    // before it reaches the date parser.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(uR"(\d{4}-\d{2}-\d{2})"_s));
    if (!shape.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // The shape alone lets through days that do not exist, such as 2023-02-30.
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

WeatherPlaceholder placeholder(bool hasEntry, bool loading)
{
    // A fetch counts only for a widget that has an entry; loading without one still asks for a
    // city.
    return hasEntry && loading ? WeatherPlaceholder::loading : WeatherPlaceholder::chooseCity;
}

QString placeholderText(WeatherPlaceholder placeholder)
{
    switch (placeholder) {
    case WeatherPlaceholder::chooseCity:
        return u"Choose City"_s;
    case WeatherPlaceholder::loading:
        return u"Loading…"_s;
    }
    return {};
}

} // namespace WeatherFaces
