#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

// The rows of the world clock list. Pure; any thread.
namespace WorldClock {

// The zones every new list shows.
inline constexpr QLatin1StringView defaultZones { "America/New_York,Europe/London,Asia/Tokyo" };

struct Entry
{
    // The zone the row shows: the one its piece names, else the system's current zone.
    QTimeZone zone;
    // Whether the piece named a zone; a row that did not shows local time.
    bool named = false;
};

// The first three non-empty pieces of the comma-separated list, blanks (spaces and tabs) around
// each removed.
QList<Entry> entries(const QString &zones);

// The last piece of the zone's identifier with underscores as spaces ("New York"), "Local"
// when there is none.
QString placeName(const QTimeZone &zone);

// Hours between the zone and the system's current zone at the instant.
double offsetHours(const QTimeZone &zone, const QDateTime &at);

// "=" for no difference, otherwise the hours with a sign and without trailing zeros: "+9",
// "-5", "+5.5", "+5.75".
QString offsetLabel(double hours);

} // namespace WorldClock
