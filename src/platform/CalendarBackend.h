#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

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
    // Every incomplete reminder of every list, fetched off the main thread.
    virtual QCoro::Task<QList<CalendarReminder>> incompleteReminders() = 0;
    // Saves the reminder's completed flag without holding up the main thread; the task throws a
    // DomainError on failure. A backend that waits for a service bounds the wait.
    virtual QCoro::Task<> saveReminder(CalendarReminder reminder) = 0;

Q_SIGNALS:
    void changed();
};
