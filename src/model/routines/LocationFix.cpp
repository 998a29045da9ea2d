#include "model/routines/LocationFix.h"

#include <cmath>

namespace {

// Older fixes describe where the computer was, not where it is.
constexpr qint64 maximumAgeMs = 120'000;

} // namespace

bool LocationFix::hasValidCoordinate() const
{
    // Written so that not-a-number fails each comparison.
    return coordinate.latitude >= -90 && coordinate.latitude <= 90 && coordinate.longitude >= -180
        && coordinate.longitude <= 180;
}

std::optional<LocationFix> LocationFix::newestAcceptable(const QList<LocationFix> &fixes, const QDateTime &now)
{
    for (auto fix = fixes.crbegin(); fix != fixes.crend(); ++fix) {
        if (fix->horizontalAccuracy && !(*fix->horizontalAccuracy >= 0)) {
            continue;
        }
        if (!fix->timestamp.isValid() || fix->timestamp.msecsTo(now) >= maximumAgeMs) {
            continue;
        }
        return *fix;
    }
    return std::nullopt;
}
