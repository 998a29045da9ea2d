#pragma once

#include <QString>
#include <optional>

// What the weather widgets show for the numbers of a forecast: the text and symbol of a WMO
// weather code, and the compass point of a wind bearing. Pure; any thread.
namespace WeatherCondition {

// "Clear", "Partly cloudy", ...; "Conditions unavailable" for no code or one not in the table.
QString label(std::optional<int> code);
// The symbol name that pictures the code; "cloud" for no code or one not in the table.
QString symbol(std::optional<int> code);
// One of the eight points "N", "NE", … "NW" nearest the bearing in degrees (0 is north,
// clockwise; halfway goes clockwise); "—" for a bearing that is not finite.
QString direction(double degrees);

} // namespace WeatherCondition
