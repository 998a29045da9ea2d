#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

// One calendar event as the desktop's calendar store gives it.
struct CalendarEvent
{
    QString identifier;
    QString title;
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    QString location;
    QString notes;
    std::optional<QUrl> url;
    QString calendarTitle;
    QColor calendarColor;

    bool operator==(const CalendarEvent &) const = default;
};

// Calendar events soonest first (equal starts in the order read), with each one's start and end
// in milliseconds since 1970, worked out once, where the events were read: the instant of a local
// time looks up the zone's rules each time it is asked for, which for a week of repeating events
// is thousands of look-ups. An invalid start sorts first; an invalid end counts as over. Copies
// share the lists.
struct CalendarSchedule
{
    QList<CalendarEvent> events;
    // The events' instants, in their order.
    QList<qint64> starts;
    QList<qint64> ends;
    // The ends again in ascending order: how many events are over at an instant is found without
    // visiting them.
    QList<qint64> endsInOrder;

    // These events in that order, their instants worked out. Any thread.
    static CalendarSchedule of(QList<CalendarEvent> events)
    {
        const auto instant = [](const QDateTime &time) {
            return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        };
        std::vector<std::pair<qint64, qsizetype>> order;
        order.reserve(size_t(events.size()));
        for (qsizetype i = 0; i < events.size(); ++i) {
            order.emplace_back(instant(events.at(i).startDate), i);
        }
        std::sort(order.begin(), order.end());
        CalendarSchedule schedule;
        schedule.events.reserve(events.size());
        schedule.starts.reserve(events.size());
        schedule.ends.reserve(events.size());
        for (const auto &[start, index] : order) {
            schedule.ends.append(instant(events.at(index).endDate));
            schedule.events.append(std::move(events[index]));
            schedule.starts.append(start);
        }
        schedule.endsInOrder = schedule.ends;
        std::sort(schedule.endsInOrder.begin(), schedule.endsInOrder.end());
        return schedule;
    }

    // The number of events whose end is at or before the instant.
    qsizetype overAt(qint64 instant) const
    {
        return std::upper_bound(endsInOrder.cbegin(), endsInOrder.cend(), instant) - endsInOrder.cbegin();
    }
    // The number of events that start before the instant: they come first.
    qsizetype startingBefore(qint64 instant) const
    {
        return std::lower_bound(starts.cbegin(), starts.cend(), instant) - starts.cbegin();
    }
};

// One reminder (a to-do of the calendar store). A due date may carry no time of day.
struct CalendarReminder
{
    QString identifier;
    QString title;
    std::optional<QDate> dueDate;
    std::optional<QTime> dueTime;
    bool completed = false;
    QString notes;
    QString listTitle;

    // The instant of the due date in local time, when it has one: the start of the day when no
    // time is given, which is not midnight where a change of time skips it. A time the clock
    // skipped is read with the offset before the change, as the system's clock reads it (00:30
    // where 00:00 became 01:00 is 01:30).
    std::optional<QDateTime> dueInstant() const
    {
        if (!dueDate || !dueDate->isValid()) {
            return std::nullopt;
        }
        if (!dueTime) {
            return dueDate->startOfDay();
        }
        const QDateTime local(*dueDate, *dueTime);
        if (local.isValid()) {
            return local;
        }
        return QDateTime(*dueDate, *dueTime, Qt::OffsetFromUTC,
                         QDateTime(dueDate->addDays(-1), *dueTime).offsetFromUtc());
    }

    bool operator==(const CalendarReminder &) const = default;
};

// The desktop's calendar store: events and reminders of every calendar and list, with access
// that may be refused. Backends report changes of the user's data with `changed()`.
// A backend that holds a connection to a service holds it only while it is needed.
class CalendarBackend : public QObject
{
    Q_OBJECT

public:
    enum class Access
    {
        notDetermined,
        denied,
        fullAccess,
        // The calendar service is not there, or did not answer: nothing was refused, and asking
        // again tries it again.
        unreachable,
        // The calendar service's client cannot run in this session (a part it needs is not
        // installed): asking again changes nothing until the program starts again.
        notInstalled
    };
    enum class Kind
    {
        events,
        reminders
    };

    using QObject::QObject;

    // Whether a view shows events or reminders now. A backend that connects to a service
    // starts when needed and lets go when no longer needed (announced by `changed()`); one that
    // holds nothing open keeps answering either way.
    virtual void setNeeded(bool /*needed*/) { }

    virtual Access access(Kind kind) const = 0;
    // Asks for access; throws a DomainError when the request itself fails.
    virtual QCoro::Task<bool> requestAccess(Kind kind) = 0;
    // Events of every calendar that overlap [start, end).
    virtual QList<CalendarEvent> events(const QDateTime &start, const QDateTime &end) = 0;
    // The same events soonest first with their instants, and possibly more of the days around
    // [start, end), which the caller leaves out by their instants. Does the ordering here, on what
    // events() answers; a backend that reads a calendar off the main thread orders it there, and
    // hands out the same shared lists for as long as its read stays the same.
    virtual CalendarSchedule schedule(const QDateTime &start, const QDateTime &end)
    {
        return CalendarSchedule::of(events(start, end));
    }
    // Every incomplete reminder of every list, fetched off the main thread.
    virtual QCoro::Task<QList<CalendarReminder>> incompleteReminders() = 0;
    // Saves the reminder's completed flag without holding up the main thread; the task throws a
    // DomainError on failure. A backend that waits for a service bounds the wait.
    virtual QCoro::Task<> saveReminder(CalendarReminder reminder) = 0;

Q_SIGNALS:
    void changed();
};
