#pragma once

#include <QString>
#include <QTimeZone>
#include <optional>

// The faces of the clock widgets, chosen by kind, and the choices of zone and text they share.
// Pure; any thread.
enum class ClockFace
{
    analog,
    ring,
    date,
    dayNumber,
    overlap,
    today,
    worldList,
    pixel,
    flip,
    digital,
};

namespace ClockFaces {

// The first match wins: kinds beginning with "analog", then the exact kinds of the other faces;
// every other kind gets the digital face.
ClockFace face(const QString &kind);

// The analog variants: only "analogClassicLight" is light, only "analogMinimal" is minimal.
bool analogIsDark(const QString &kind);
bool analogIsMinimal(const QString &kind);

// The zone an identifier names, or nothing when it is empty or names no zone the system knows.
// Identifiers are IANA names; anything that could reach outside the zone database is refused.
std::optional<QTimeZone> zoneNamed(const QString &identifier);
// The zone of a face: the one the option names, else the system's current zone.
QTimeZone faceZone(const std::optional<QString> &option);

// The digital face's time pattern: "HH:mm:ss" for "timeSeconds", "h:mm a" otherwise.
QString digitalPattern(const QString &kind);
// The place label a "worldClockCity" shows without a "zoneLabel": the last piece of the system
// zone's identifier ("New_York", underscores kept), "Local" when there is none.
QString defaultZoneLabel(const QString &systemZoneIdentifier);

// The characters of the flip clock, one card each.
QStringList flipCells(const QString &time);

} // namespace ClockFaces
