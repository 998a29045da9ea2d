/*
 * Counts in calendar dates and turns each into an instant only at the end.
 */
#include "model/time/CalendarStrip.h"

namespace CalendarStrip {

QList<QDateTime> days(const QString &kind, const QDateTime &date, const QTimeZone &zone,
                      Qt::DayOfWeek firstWeekday)
{
    QDate first = date.toTimeZone(zone).date();
    if (!first.isValid()) {
        return {};
    }
    if (kind == QLatin1String("calendarWeek")) {
        // Steps back to the first weekday: Wednesday (3) with Sunday (7) first gives (3 - 7 + 7) %
        // 7 = 3 days.
        first = first.addDays(-((first.dayOfWeek() - int(firstWeekday) + 7) % 7));
    }
    QList<QDateTime> result;
    for (int offset = 0; offset < 7; ++offset) {
        const QDateTime start = first.addDays(offset).startOfDay(zone);
        if (start.isValid()) {
            result.append(start);
        }
    }
    return result;
}

} // namespace CalendarStrip
