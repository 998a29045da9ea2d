#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <algorithm>
#include <optional>

// Which of the store's events a calendar widget shows and which reminders a reminders widget
// shows, by the widget's kind. The store keeps both lists sorted; the choice keeps their order.
// Days are those of the given time zone. Pure; any thread.
namespace CalendarSelection {

// Kinds that show only today's events and the ones under way.
bool keepsToday(const QString &kind);
// Kinds that show only events with a meeting link.
bool keepsMeetings(const QString &kind);
// How many events the kind shows at most; nothing for all.
std::optional<qsizetype> shownCount(const QString &kind);

// The event starts on the day of now, or started before now and ends after it.
bool isTodayOrUnderWay(const QDateTime &start, const QDateTime &end, const QDateTime &now,
                       const QTimeZone &zone);

// The reminders due before this instant are today's (overdue ones included): the start of the
// day after now.
QDateTime todayCutOff(const QDateTime &now, const QTimeZone &zone);

// The events the kind shows. An event is anything with startDate and endDate; hasMeeting tells
// whether an event has a meeting link.
template<typename Event, typename HasMeeting>
QList<Event> visibleEvents(const QString &kind, const QList<Event> &events, const QDateTime &now,
                           const QTimeZone &zone, HasMeeting &&hasMeeting)
{
    const bool today = keepsToday(kind);
    const bool meetings = keepsMeetings(kind);
    const std::optional<qsizetype> count = shownCount(kind);
    QList<Event> result;
    for (const Event &event : events) {
        if (count && result.size() >= *count) {
            break;
        }
        if (today && !isTodayOrUnderWay(event.startDate, event.endDate, now, zone)) {
            continue;
        }
        if (meetings && !hasMeeting(event)) {
            continue;
        }
        result.append(event);
    }
    return result;
}

// The earliest instant at which the kind's choice from these events may differ from the choice
// at now: the next midnight, or the next start or end of an event. None when the choice does not
// depend on the time at all.
template<typename Event>
std::optional<QDateTime> nextChange(const QString &kind, const QList<Event> &events, const QDateTime &now,
                                    const QTimeZone &zone)
{
    if (!keepsToday(kind)) {
        return std::nullopt;
    }
    QDateTime next = todayCutOff(now, zone);
    for (const Event &event : events) {
        // A start at this very instant counts: the event is under way a moment later.
        if (event.startDate.isValid() && event.startDate >= now && event.startDate < next) {
            next = event.startDate;
        }
        if (event.endDate.isValid() && event.endDate > now && event.endDate < next) {
            next = event.endDate;
        }
    }
    return next;
}

// The reminders the kind shows: "remindersNext" the first, "remindersToday" those due before
// the end of today, every other kind all. A reminder is anything with dueInstant() returning an
// optional instant; one without a due date is never due today.
template<typename Reminder>
QList<Reminder> visibleReminders(const QString &kind, const QList<Reminder> &reminders, const QDateTime &now,
                                 const QTimeZone &zone)
{
    if (kind == QLatin1String("remindersNext")) {
        return reminders.mid(0, 1);
    }
    if (kind != QLatin1String("remindersToday")) {
        return reminders;
    }
    const QDateTime cutOff = todayCutOff(now, zone);
    QList<Reminder> result;
    for (const Reminder &reminder : reminders) {
        const std::optional<QDateTime> due = reminder.dueInstant();
        if (due && due->isValid() && *due < cutOff) {
            result.append(reminder);
        }
    }
    return result;
}

// The same choice from reminders in the order of their due instants, given as `dueKeys`: those
// instants in milliseconds since 1970, in the same order, the largest number standing for none.
// Today's reminders are then the ones before the cut-off, found without working out any
// reminder's instant again.
template<typename Reminder>
QList<Reminder> visibleReminders(const QString &kind, const QList<Reminder> &reminders,
                                 const QList<qint64> &dueKeys, const QDateTime &now, const QTimeZone &zone)
{
    if (kind != QLatin1String("remindersToday")) {
        return visibleReminders(kind, reminders, now, zone);
    }
    const qint64 cutOff = todayCutOff(now, zone).toMSecsSinceEpoch();
    return reminders.mid(0, std::lower_bound(dueKeys.cbegin(), dueKeys.cend(), cutOff) - dueKeys.cbegin());
}

} // namespace CalendarSelection
