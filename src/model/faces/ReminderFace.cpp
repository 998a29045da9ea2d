/*
 * Works out the reminder tile's wording, row count and overdue state without keeping any state of
 * its own. Kinds are matched exactly, and unknown ones get the general wording. Titles and list
 * names pass through one cleaning step, so neither can break the tile's single-line rows.
 */
#include "model/faces/ReminderFace.h"

#include "model/common/DisplayText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ReminderFace {

QString caption(const QString &kind)
{
    if (kind == "remindersToday"_L1) {
        return u"DUE TODAY"_s;
    }
    if (kind == "remindersNext"_L1) {
        return u"NEXT REMINDER"_s;
    }
    return u"REMINDERS"_s;
}

std::optional<QString> count(qsizetype reminders)
{
    if (reminders < 2) {
        return std::nullopt;
    }
    return QString::number(reminders);
}

QString emptyLine(bool authorized, bool reachable)
{
    // Authorization is tested first, so reachable matters only while access is missing.
    if (authorized) {
        return u"All caught up"_s;
    }
    // Access could not be asked for at all, so asking for it is not what helps.
    return reachable ? u"Enable access"_s : u"Couldn't be reached"_s;
}

qsizetype rows(const QString &kind, qsizetype reminders)
{
    // Tied to namesList() so that the kind whose row also carries a list name is the one limited
    // to a single row.
    return std::min<qsizetype>(reminders, namesList(kind) ? 1 : 2);
}

bool namesList(const QString &kind)
{
    return kind == "remindersNext"_L1;
}

QString oneLine(const QString &text)
{
    QString line = DisplayText::clipped(text);
    // Characters are replaced one for one after clipping, so the length stays as clipped; "\r\n"
    // becomes two spaces.
    for (QChar &c : line) {
        switch (c.unicode()) {
        case u'\t':
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            c = u' ';
            break;
        default:
            break;
        }
    }
    return line;
}

QString title(const QString &title)
{
    return title.isEmpty() ? u"Reminder"_s : oneLine(title);
}

QString listTitle(const QString &list)
{
    return list.isEmpty() ? u"Reminders"_s : oneLine(list);
}

bool isOverdue(const std::optional<QDate> &dueDate, const std::optional<QTime> &dueTime, const QDateTime &now,
               const QTimeZone &zone)
{
    if (!dueDate || !dueDate->isValid() || !now.isValid()) {
        return false;
    }
    // An invalid time counts as no time, leaving the date alone to decide.
    if (!dueTime || !dueTime->isValid()) {
        return now.toTimeZone(zone).date() > *dueDate;
    }
    QDateTime due(*dueDate, *dueTime, zone);
    // If clocks jump from 02:00 at +1 to 03:00 at +2, a due time of 02:30 is taken at +1: 01:30
    // UTC, which the new clock shows as 03:30.
    if (!due.isValid()) {
        // A time the clock skipped going forward, read with the offset before the change.
        due = QDateTime(*dueDate, *dueTime, Qt::OffsetFromUTC,
                        QDateTime(dueDate->addDays(-1), *dueTime, zone).offsetFromUtc());
    }
    // The comparison is strict, so a reminder is not yet overdue at its due instant.
    return due.isValid() && due < now;
}

} // namespace ReminderFace
