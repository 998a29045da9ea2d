/*
 * Writes instants through the shared formatter cache, after reducing a zone option to the
 * identifier of a known zone.
 */
#include "ui/tiles/clock/FaceText.h"

#include "model/faces/ClockFace.h"
#include "model/time/DateFormatterCache.h"

namespace FaceText {

QString format(const QDateTime &instant, const QString &pattern, const std::optional<QString> &zone)
{
    // Absent and unknown zones both arrive here as nullopt and so share one formatter.
    return DateFormatterCache::shared().formatter(pattern, zoneOption(zone))->format(instant);
}

std::optional<QString> zoneOption(const std::optional<QString> &option)
{
    if (!option) {
        return std::nullopt;
    }
    const std::optional<QTimeZone> zone = ClockFaces::zoneNamed(*option);
    if (!zone) {
        return std::nullopt;
    }
    return QString::fromLatin1(zone->id());
}

} // namespace FaceText
