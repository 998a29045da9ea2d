/*
 * Serves a fixed set of events and reminders, placed once in the constructor relative to the
 * instant it is given. Later calls read those two lists and never change them, so the answers stay
 * put as real time passes.
 */
#include "ui/tiles/calendar/FixtureCalendar.h"

using namespace Qt::StringLiterals;

namespace {

// The title doubles as the identifier, so titles have to differ for events to be told apart by it.
CalendarEvent fixtureEvent(const QString &title, const QDateTime &start, const QDateTime &end,
                           const QString &location = {})
{
    CalendarEvent result;
    result.identifier = title;
    result.title = title;
    result.startDate = start;
    result.endDate = end;
    result.location = location;
    result.calendarTitle = u"Work"_s;
    return result;
}

CalendarReminder fixtureReminder(const QString &title, const QDateTime &due, bool withTime,
                                 const QString &list)
{
    CalendarReminder result;
    result.identifier = title;
    result.title = title;
    result.dueDate = due.date();
    // Without a time, dueTime keeps its default and only the day is set.
    if (withTime) {
        result.dueTime = QTime(due.time().hour(), due.time().minute());
    }
    result.listTitle = list;
    return result;
}

} // namespace

FixtureCalendar::FixtureCalendar(const QDateTime &now, QObject *parent)
    : CalendarBackend(parent)
{
    // Takes off minutes and seconds: at 10:20 this is 10:00, and the design review runs from 11:00
    // to 11:30.
    const QDateTime hour = now.addSecs(-now.time().minute() * 60 - now.time().second());
    const QDate tomorrow = now.toLocalTime().date().addDays(1);
    // startOfDay finds midnight even when the clocks change, where adding 86400 seconds would miss
    // it.
    CalendarEvent offsite
        = fixtureEvent(u"Offsite"_s, tomorrow.startOfDay(), tomorrow.addDays(1).startOfDay());
    offsite.isAllDay = true;
    m_events = {
        fixtureEvent(u"Focus time"_s, hour.addSecs(-3600), hour.addSecs(1800)),
        fixtureEvent(u"Design review"_s, hour.addSecs(3600), hour.addSecs(5400),
                     u"https://zoom.us/j/5550100"_s),
        fixtureEvent(u"Team dinner"_s, hour.addSecs(3 * 3600), hour.addSecs(5 * 3600)),
        offsite,
        fixtureEvent(u"Dentist"_s, hour.addDays(2), hour.addDays(2).addSecs(1800)),
    };
    // Reminders hold a date and a time without a zone, so the hour is made local before it is
    // split.
    const QDateTime local = hour.toLocalTime();
    m_reminders = {
        fixtureReminder(u"Pay the rent"_s, local.addSecs(-2 * 3600), true, u"Home"_s),
        fixtureReminder(u"Water the plants"_s, local, false, u"Home"_s),
        fixtureReminder(u"Send the slides"_s, local.addSecs(2 * 3600), true, u"Work"_s),
        fixtureReminder(u"Renew the passport"_s, local.addDays(3), true, u"Errands"_s),
    };
}

CalendarBackend::Access FixtureCalendar::access(Kind) const
{
    return Access::fullAccess;
}

QCoro::Task<bool> FixtureCalendar::requestAccess(Kind)
{
    co_return true;
}

QList<CalendarEvent> FixtureCalendar::events(const QDateTime &start, const QDateTime &end)
{
    QList<CalendarEvent> result;
    for (const CalendarEvent &candidate : std::as_const(m_events)) {
        // Both comparisons are strict: an event that ends exactly at start, or begins exactly at
        // end, is left out.
        if (candidate.startDate < end && candidate.endDate > start) {
            result.append(candidate);
        }
    }
    return result;
}

QCoro::Task<QList<CalendarReminder>> FixtureCalendar::incompleteReminders()
{
    // A copy: GCC 12 moves from a member named in co_return.
    QList<CalendarReminder> reminders = m_reminders;
    co_return reminders;
}

QCoro::Task<> FixtureCalendar::saveReminder(CalendarReminder)
{
    co_return;
}
