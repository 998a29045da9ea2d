#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

// The faces of the calendar widgets, chosen by kind. Pure; any thread.
enum class CalendarFace
{
    week,
    agenda,
    todayOverview,
    nextEvent,
    meetingCentre,
};

namespace CalendarFaces {

// Exact kinds; every other kind gets the next event.
CalendarFace face(const QString &kind);

// Whether two instants fall on one calendar day of the zone.
bool sameDay(const QDateTime &a, const QDateTime &b, const QTimeZone &zone);

// How many of the events start on the day of the date; events under way since an earlier day do
// not count.
template<typename Event>
qsizetype startingOn(const QList<Event> &events, const QDateTime &date, const QTimeZone &zone)
{
    qsizetype count = 0;
    for (const Event &event : events) {
        if (sameDay(event.startDate, date, zone)) {
            ++count;
        }
    }
    return count;
}

// Whether any event starts on the day that starts at `day`.
template<typename Event>
bool anyStartsOn(const QList<Event> &events, const QDateTime &day, const QTimeZone &zone)
{
    for (const Event &event : events) {
        if (sameDay(event.startDate, day, zone)) {
            return true;
        }
    }
    return false;
}

} // namespace CalendarFaces
