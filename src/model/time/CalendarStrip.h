#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

// The seven days a calendar strip draws. Pure; any thread.
namespace CalendarStrip {

// The starts of seven consecutive days in the zone, one calendar day apart (not 86,400 s, so
// daylight-saving changes do not shift them): for "calendarWeek" the week that holds the date,
// from the given first weekday on; for any other kind the date's day and the six after it. A
// day whose midnight does not exist starts at its first moment.
QList<QDateTime> days(const QString &kind, const QDateTime &date, const QTimeZone &zone,
                      Qt::DayOfWeek firstWeekday);

} // namespace CalendarStrip
