#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The faces of the weather widgets, chosen by kind, and the texts they write. Pure; any thread.
enum class WeatherFace
{
    wind,
    detailed,
    sunCycle,
    forecast,
    hourly,
    condition,
    compact,
};

// What a weather tile shows while it has no reading to draw.
enum class WeatherPlaceholder
{
    chooseCity,
    loading,
};

namespace WeatherFaces {

// Exact kinds; every other kind ("weatherCurrent" among them) gets the compact face.
WeatherFace face(const QString &kind);

// A whole number of degrees, halves away from zero and never "-0": "22°", "-3°", "0°"; "—"
// for a temperature that is not a finite number within the range of whole numbers.
QString temperature(double value);
// "13 km/h"; "—" when absent or not finite.
QString speed(std::optional<double> kilometresPerHour);
// "Gusts 13 km/h", with "—" for the speed when it is not finite.
QString gusts(double kilometresPerHour);
// "1.3 mm"; "—" when absent or not finite.
QString precipitation(std::optional<double> millimetres);
// The time of day at the end of an hourly label: its last five characters, or all of a
// shorter one.
QString hourLabel(const QString &label);
// The day of a "yyyy-MM-dd" text, read as a plain calendar date (no time zone, so days whose
// midnight does not exist still read); nothing for any other text.
std::optional<QDate> day(const QString &text);

// The placeholder for a widget without a reading: loading while a fetch runs, else a request to
// choose a city (nothing fetched yet, or a fetch that failed, most often for a city not found).
WeatherPlaceholder placeholder(bool hasEntry, bool loading);
QString placeholderText(WeatherPlaceholder placeholder);

} // namespace WeatherFaces
