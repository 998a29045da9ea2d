#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <optional>

// What the reminders tile writes, worked out from values alone: its caption by kind, the count,
// the line shown when nothing is due, each reminder's line and whether it is overdue.
namespace ReminderFace {

// "DUE TODAY", "NEXT REMINDER" or "REMINDERS".
QString caption(const QString &kind);
// The count the caption shows: the decimal number from two reminders on, nothing below.
std::optional<QString> count(qsizetype reminders);
// "All caught up" while reminders can be read, "Couldn't be reached" while the calendar service
// does not answer, else "Enable access".
QString emptyLine(bool authorized, bool reachable);
// How many reminders get a row: one for the next reminder, two for the other kinds.
qsizetype rows(const QString &kind, qsizetype reminders);
// Whether the next reminder's list is named under its row.
bool namesList(const QString &kind);

// Outside text on one line: a display length of it, with line breaks and tabs as spaces.
QString oneLine(const QString &text);
// The reminder's title on one line, "Reminder" when it has none.
QString title(const QString &title);
// The reminder's list on one line, "Reminders" when it has none.
QString listTitle(const QString &list);

// A reminder with a time is overdue once that instant lies before now. One due on a date alone
// is due all that day, and overdue from the start of the next day in the zone. Without a due
// date it is never overdue.
bool isOverdue(const std::optional<QDate> &dueDate, const std::optional<QTime> &dueTime, const QDateTime &now,
               const QTimeZone &zone);

} // namespace ReminderFace
