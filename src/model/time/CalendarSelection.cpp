/*
 * Turns a widget's kind into the limits that visibleEvents and nextChange apply, and settles the
 * day questions in the given zone.
 */
#include "model/time/CalendarSelection.h"

using namespace Qt::StringLiterals;

namespace CalendarSelection {

bool keepsToday(const QString &kind)
{
    return kind == "calendarDayAgenda"_L1 || kind == "todayOverview"_L1;
}

bool keepsMeetings(const QString &kind)
{
    // Matches any kind with "Meeting" in its name, "calendarMeetingDetail" for one, so a new kind
    // named that way is filtered too.
    return kind.contains("Meeting"_L1, Qt::CaseSensitive);
}

std::optional<qsizetype> shownCount(const QString &kind)
{
    if (kind == "calendarNextEvent"_L1 || kind == "calendarMeeting"_L1 || kind == "calendarMeetingDetail"_L1
        || kind == "calendarMeetingCompact"_L1) {
        return 1;
    }
    if (kind == "calendarThreeEvents"_L1) {
        return 3;
    }
    return std::nullopt;
}

bool isTodayOrUnderWay(const QDateTime &start, const QDateTime &end, const QDateTime &now,
                       const QTimeZone &zone)
{
    if (start.isValid() && start.toTimeZone(zone).date() == now.toTimeZone(zone).date()) {
        return true;
    }
    // Strict on both sides: an event ending exactly at now is over, which is why nextChange wakes
    // at end instants.
    return start.isValid() && end.isValid() && start < now && end > now;
}

QDateTime todayCutOff(const QDateTime &now, const QTimeZone &zone)
{
    return now.toTimeZone(zone).date().addDays(1).startOfDay(zone);
}

} // namespace CalendarSelection
