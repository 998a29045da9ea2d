#include "model/faces/WeatherFace.h"

#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

namespace WeatherFaces {

namespace {

const QString missing = u"—"_s;
// Far beyond any temperature, well inside a 64-bit whole number.
constexpr double largestTemperature = 1e15;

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
    return QString::asprintf("%.0f km/h", *kilometresPerHour);
}

QString gusts(double kilometresPerHour)
{
    if (!std::isfinite(kilometresPerHour)) {
        return u"Gusts "_s + missing;
    }
    return QString::asprintf("Gusts %.0f km/h", kilometresPerHour);
}

QString precipitation(std::optional<double> millimetres)
{
    if (!millimetres || !std::isfinite(*millimetres)) {
        return missing;
    }
    return QString::asprintf("%.1f mm", *millimetres);
}

QString hourLabel(const QString &label)
{
    return label.size() <= 5 ? label : label.right(5);
}

std::optional<QDate> day(const QString &text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(uR"(\d{4}-\d{2}-\d{2})"_s));
    if (!shape.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

WeatherPlaceholder placeholder(bool hasEntry, bool loading)
{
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
