#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Reading the values of a player's MPRIS properties, as the bus hands them over in plain Qt
// values. A value of another kind than asked for counts as missing.
namespace MprisValues {

// Any integer or floating-point number.
std::optional<double> number(const QVariant &value);
std::optional<QString> text(const QVariant &value);
// Seconds of a count of microseconds ("mpris:length", "Position"); 0 unless a finite number
// not below 0.
double seconds(const QVariant &microseconds);
// The artists' names joined by ", " (MPRIS lists them; a lone text is taken too); empty when
// there are none.
QString artists(const QVariant &value);

// The "PlaybackStatus" of the properties: "Playing", "Paused", "Stopped" or empty.
QString status(const QVariantMap &properties);
// The "Metadata" map of the properties.
QVariantMap metadata(const QVariantMap &properties);

} // namespace MprisValues
