/*
 * Answers which units belong together and turns a value in one unit into another of the same
 * group. Two tables carry this: groups() holds names, order and membership, factors() holds sizes,
 * and only the unit strings join them. convert() first finds a group holding both units, then
 * branches between the temperature formulas and the factors.
 */
#include "model/tools/UnitConversion.h"

#include "model/common/DomainError.h"

#include <QHash>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Names the group in groups() and selects the formula branch in convert(), so the two cannot drift
// apart.
const QString temperature = u"Temperature"_s;

// The size of one unit in its group's base unit; the temperature units have none.
const QHash<QString, double> &factors()
{
    static const QHash<QString, double> table {
        { u"m"_s, 1 },
        { u"km"_s, 1000 },
        { u"cm"_s, 0.01 },
        { u"mm"_s, 0.001 },
        { u"in"_s, 0.0254 },
        { u"ft"_s, 0.3048 },
        { u"yd"_s, 0.9144 },
        { u"mi"_s, 1609.344 },
        { u"kg"_s, 1 },
        { u"g"_s, 0.001 },
        { u"lb"_s, 0.45359237 },
        { u"oz"_s, 0.028349523125 },
        { u"B"_s, 1 },
        { u"KB"_s, 1000 },
        { u"MB"_s, 1000000 },
        { u"GB"_s, 1000000000 },
        { u"TB"_s, 1000000000000 },
        { u"s"_s, 1 },
        { u"min"_s, 60 },
        { u"h"_s, 3600 },
        { u"day"_s, 86400 },
        { u"m/s"_s, 1 },
        { u"km/h"_s, 1 / 3.6 },
        { u"mph"_s, 0.44704 },
        // Kept at twelve decimals as the table was first published.
        { u"kn"_s, 0.514444444444 },
        { u"L"_s, 1 },
        { u"mL"_s, 0.001 },
        { u"US gal"_s, 3.785411784 },
        { u"US fl oz"_s, 0.0295735295625 },
        { u"m\u00B2"_s, 1 },
        { u"km\u00B2"_s, 1000000 },
        { u"ft\u00B2"_s, 0.09290304 },
        { u"acre"_s, 4046.8564224 },
        { u"ha"_s, 10000 },
    };
    return table;
}

// Never returns, so convert() can use `shared` after its null check without a further branch.
[[noreturn]] void incompatible()
{
    throw DomainError::invalid(u"Choose compatible units."_s);
}

} // namespace

namespace UnitConversion {

// Built on the first call and kept until the program ends, so convert() may hold a pointer into
// it.
const QList<Group> &groups()
{
    static const QList<Group> list {
        { u"Length"_s, { u"m"_s, u"km"_s, u"cm"_s, u"mm"_s, u"in"_s, u"ft"_s, u"yd"_s, u"mi"_s } },
        { u"Mass"_s, { u"kg"_s, u"g"_s, u"lb"_s, u"oz"_s } },
        { temperature, { u"\u00B0C"_s, u"\u00B0F"_s, u"K"_s } },
        { u"Data"_s, { u"B"_s, u"KB"_s, u"MB"_s, u"GB"_s, u"TB"_s } },
        { u"Time"_s, { u"s"_s, u"min"_s, u"h"_s, u"day"_s } },
        { u"Speed"_s, { u"m/s"_s, u"km/h"_s, u"mph"_s, u"kn"_s } },
        { u"Volume"_s, { u"L"_s, u"mL"_s, u"US gal"_s, u"US fl oz"_s } },
        { u"Area"_s, { u"m\u00B2"_s, u"km\u00B2"_s, u"ft\u00B2"_s, u"acre"_s, u"ha"_s } },
    };
    return list;
}

// The name must match exactly, case included.
QStringList units(const QString &group)
{
    for (const Group &candidate : groups()) {
        if (candidate.name == group) {
            return candidate.units;
        }
    }
    return {};
}

double convert(double value, const QString &from, const QString &to)
{
    if (!std::isfinite(value)) {
        incompatible();
    }
    const Group *shared = nullptr;
    // No unit stands in two groups, so the first match is the only one.
    for (const Group &candidate : groups()) {
        if (candidate.units.contains(from) && candidate.units.contains(to)) {
            shared = &candidate;
            break;
        }
    }
    if (!shared) {
        incompatible();
    }
    double result = 0;
    if (shared->name == temperature) {
        double celsius = value;
        if (from == u"\u00B0F"_s) {
            // Evaluated left to right in double: 212 gives 180 * 5 / 9 = 100. Grouping 5 / 9 in
            // parentheses would make it an integer division yielding 0.
            celsius = (value - 32) * 5 / 9;
        } else if (from == u"K"_s) {
            celsius = value - 273.15;
        }
        if (to == u"\u00B0F"_s) {
            result = celsius * 9 / 5 + 32;
        } else if (to == u"K"_s) {
            result = celsius + 273.15;
        } else {
            result = celsius;
        }
    } else {
        // For example 3 ft to in: 3 * 0.3048 / 0.0254 = 36. A unit listed in groups() needs an
        // entry in factors() too, since value() gives 0 for a missing key.
        result = value * factors().value(from) / factors().value(to);
    }
    // A result beyond the range of a double is no answer either.
    if (!std::isfinite(result)) {
        incompatible();
    }
    return result;
}

} // namespace UnitConversion
