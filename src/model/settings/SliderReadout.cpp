/*
 * Turns a slider's value into its readout, choosing the number format by comparing the unit text
 * exactly.
 */
#include "model/settings/SliderReadout.h"

#include "model/common/LocaleFreeNumber.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace SliderReadout {

qint64 whole(double value)
{
    // Clamping passes not-a-number through, and converting that to an integer is undefined, so it
    // is caught first.
    if (std::isnan(value)) {
        return 0;
    }
    // The largest double below 2^63 converts exactly.
    constexpr double limit = 9223372036854774784.0;
    // Infinities end at the limit; 12.9 gives 12 and -12.9 gives -12.
    return qint64(std::trunc(std::clamp(value, -limit, limit)));
}

QString text(double value, const QString &suffix)
{
    if (suffix == u"×"_s) {
        return formatFixedDecimals(value, 2) + suffix;
    }
    if (suffix == u"s"_s) {
        return formatFixedDecimals(value, 2) + u" s"_s;
    }
    if (suffix == u"%"_s) {
        return QString::number(whole(value * 100)) + u" %"_s;
    }
    return QString::number(whole(value)) + u' ' + suffix;
}

} // namespace SliderReadout
