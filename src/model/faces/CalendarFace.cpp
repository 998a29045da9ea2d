/*
 * Picks a calendar face by exact, case-sensitive comparison of the kind, and provides the same-day
 * test on which the header's counting templates rest.
 */
#include "model/faces/CalendarFace.h"

using namespace Qt::StringLiterals;

namespace CalendarFaces {

CalendarFace face(const QString &kind)
{
    if (kind == "calendarMeetingDetail"_L1) {
        return CalendarFace::meetingCentre;
    }
    if (kind == "calendarWeek"_L1 || kind == "calendarSevenDays"_L1) {
        return CalendarFace::week;
    }
    if (kind == "calendarThreeEvents"_L1 || kind == "calendarDayAgenda"_L1) {
        return CalendarFace::agenda;
    }
    if (kind == "todayOverview"_L1) {
        return CalendarFace::todayOverview;
    }
    return CalendarFace::nextEvent;
}

bool sameDay(const QDateTime &a, const QDateTime &b, const QTimeZone &zone)
{
    // Dates are compared after conversion: 23:30 UTC and 00:30 UTC the next day share a day at
    // UTC+1. The validity checks keep two invalid instants from matching through equal null dates.
    return a.isValid() && b.isValid() && a.toTimeZone(zone).date() == b.toTimeZone(zone).date();
}

} // namespace CalendarFaces
