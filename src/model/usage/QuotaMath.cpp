/*
 * Turns a used percentage into the share left, its ring fill and its warning, and a share into
 * digits.
 */
#include "model/usage/QuotaMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QuotaMath {

namespace {

constexpr double warningBelow = 20;

} // namespace

QuotaShare share(double used)
{
    QuotaShare result;
    result.left = 100 - used;
    const double left = result.left;
    result.shown = std::isnan(left) ? 0 : std::clamp(left, 0.0, 100.0);
    if (std::isnan(left) || left < 0) {
        result.fraction = 0;
        result.low = true;
    } else if (left >= 100) {
        result.fraction = 1;
    } else {
        // With 85 used, 15 is left: the fraction is 0.15, and low is set because 15 is under 20.
        result.fraction = left / 100;
        result.low = left < warningBelow;
    }
    return result;
}

QString figure(double shown)
{
    if (!std::isfinite(shown)) {
        return QStringLiteral("0");
    }
    // The largest double prints 309 digits, so any finite value fits.
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", shown);
    return QString::fromLatin1(text);
}

} // namespace QuotaMath
