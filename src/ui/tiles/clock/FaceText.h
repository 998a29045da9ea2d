#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Dates written for the tile faces: the shared formatter of a pattern and zone, in the user's
// locale, so that drawing a face every second builds no formatter once the cache is warm.
namespace FaceText {

// The instant written with the pattern in the zone the identifier names; without a zone, or with
// one that names none, in the system's current zone.
QString format(const QDateTime &instant, const QString &pattern,
               const std::optional<QString> &zone = std::nullopt);

// The identifier of the zone a widget option names, or nothing when it names none (absent,
// empty or unknown), which stands for the system's current zone.
std::optional<QString> zoneOption(const std::optional<QString> &option);

} // namespace FaceText
