#pragma once

#include "model/common/Coordinate.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <optional>

// One position reported by a location source.
struct LocationFix
{
    Coordinate coordinate;
    // Radius of the likely error in metres; absent when the source gives none.
    std::optional<double> horizontalAccuracy;
    // When the source took the position, by its own clock.
    QDateTime timestamp;

    // Latitude within ±90° and longitude within ±180°, the rule of Qt Positioning's
    // QGeoCoordinate::isValid; not-a-number is neither.
    bool hasValidCoordinate() const;

    // The fix of a delivery to use: walking from the newest (last) to the oldest, the first whose
    // accuracy is not negative or not-a-number and that is younger than 120 seconds at `now` (a
    // timestamp ahead of `now` counts as young). Whether its coordinate is valid is the caller's
    // to judge: an invalid newest fix is not made up for by an older one.
    static std::optional<LocationFix> newestAcceptable(const QList<LocationFix> &fixes, const QDateTime &now);
};

Q_DECLARE_METATYPE(LocationFix)
