/*
 * Turns forecast numbers into display text. The label and the symbol are read from one shared
 * table, so a code added or moved there changes both together. The compass point is worked out
 * separately, by rounding the bearing to the nearest eighth of a circle.
 */
#include "model/routines/WeatherCondition.h"

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace WeatherCondition {

namespace {

struct Condition
{
    QString label;
    QString symbol;
};

Condition condition(std::optional<int> code)
{
    // An absent code becomes -1, which no case lists, so it ends in the default like an unknown
    // code.
    switch (code.value_or(-1)) {
    case 0:
        return { u"Clear"_s, u"sun.max.fill"_s };
    case 1:
        return { u"Mostly clear"_s, u"sun.max.fill"_s };
    case 2:
        return { u"Partly cloudy"_s, u"cloud.sun.fill"_s };
    case 3:
        return { u"Overcast"_s, u"cloud.fill"_s };
    case 45:
    case 48:
        return { u"Fog"_s, u"cloud.fog.fill"_s };
    case 51:
    case 53:
    case 55:
        return { u"Drizzle"_s, u"cloud.drizzle.fill"_s };
    case 56:
    case 57:
        // The symbol is the same as for plain drizzle; only the text tells the two apart.
        return { u"Freezing drizzle"_s, u"cloud.drizzle.fill"_s };
    case 61:
    case 63:
    case 65:
        return { u"Rain"_s, u"cloud.rain.fill"_s };
    case 66:
    case 67:
        return { u"Freezing rain"_s, u"cloud.rain.fill"_s };
    case 71:
    case 73:
    case 75:
    case 77:
        return { u"Snow"_s, u"cloud.snow.fill"_s };
    case 80:
    case 81:
    case 82:
        return { u"Rain showers"_s, u"cloud.rain.fill"_s };
    case 85:
    case 86:
        return { u"Snow showers"_s, u"cloud.snow.fill"_s };
    case 95:
        return { u"Thunderstorm"_s, u"cloud.bolt.rain.fill"_s };
    case 96:
    case 99:
        return { u"Thunderstorm with hail"_s, u"cloud.bolt.rain.fill"_s };
    default:
        return { u"Conditions unavailable"_s, u"cloud"_s };
    }
}

} // namespace

QString label(std::optional<int> code)
{
    return condition(code).label;
}

QString symbol(std::optional<int> code)
{
    return condition(code).symbol;
}

QString direction(double degrees)
{
    // This must come first: the remainder of an infinite bearing is not a number, and converting
    // that to an integer is undefined.
    if (!std::isfinite(degrees)) {
        return u"—"_s;
    }
    static const std::array<QString, 8> points { u"N"_s, u"NE"_s, u"E"_s, u"SE"_s,
                                                 u"S"_s, u"SW"_s, u"W"_s, u"NW"_s };
    // The quotient lies in 0 … 16, so the rounded index is a small whole number.
    const double quotient = (std::fmod(degrees, 360.0) + 360.0) / 45.0;
    // The modulo folds the second turn onto the first: 350 gives 15.78, rounded to 16, index 0,
    // "N". 22.5 gives 8.5, rounded up to 9, index 1, "NE". -45 gives 7, "NW".
    const auto index = static_cast<int>(std::round(quotient)) % 8;
    return points[static_cast<size_t>(index)];
}

} // namespace WeatherCondition
