#include "store/AppStore.h"

#include <QPointer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {

const QString calendarAccessHint = QStringLiteral("Enable Calendar access to see your events.");
const QString reminderAccessHint = QStringLiteral("Enable Reminders access to see your reminders.");
const QString noUpcomingEvents = QStringLiteral("No upcoming events");
const QString noIncompleteReminders = QStringLiteral("No incomplete reminders");

// Anything short of full access (not asked yet, refused, no calendar service) reads nothing.
bool hasFullAccess(const CalendarBackend *backend, CalendarBackend::Kind kind)
{
    return backend && backend->access(kind) == CalendarBackend::Access::fullAccess;
}

// Undated reminders sort after every dated one.
qint64 dueKey(const CalendarReminder &reminder)
{
    const std::optional<QDateTime> due = reminder.dueInstant();
    return due && due->isValid() ? due->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

// Asks for access, then loads whatever the answer allows (after a refusal: the hint). A request
// that fails is an error, and nothing is loaded.
QCoro::Task<> askThenLoad(QPointer<AppStore> store, QPointer<CalendarBackend> backend,
                          CalendarBackend::Kind kind, void (AppStore::*load)())
{
    if (backend) {
        try {
            QCoro::Task<bool> asking = backend->requestAccess(kind);
            co_await asking;
        } catch (const std::exception &failure) {
            if (store) {
                store->setError(QString::fromUtf8(failure.what()));
            }
            co_return;
        }
    }
    if (store) {
        (store.data()->*load)();
    }
}

} // namespace

void AppStore::loadCalendar()
{
    CalendarBackend *backend = m_environment.calendar;
    if (!hasFullAccess(backend, CalendarBackend::Kind::events)) {
        m_events.clear();
        m_calendarMessage = calendarAccessHint;
        Q_EMIT eventsChanged();
        return;
    }

    // Local midnight of today up to the same clock time a week on (calendar-day arithmetic,
    // so a daylight-saving change inside the week does not move the end).
    const QDateTime current = now().toLocalTime();
    const QDateTime windowStart = current.date().startOfDay();
    const QDateTime windowEnd = current.addDays(7);

    QList<CalendarEvent> events = backend->events(windowStart, windowEnd);
    // An event that ended at this very instant is over; one in progress stays.
    events.removeIf([&current](const CalendarEvent &event) { return !(event.endDate > current); });
    std::stable_sort(events.begin(), events.end(), [](const CalendarEvent &left, const CalendarEvent &right) {
        return left.startDate < right.startDate;
    });

    m_events = std::move(events);
    m_calendarMessage = noUpcomingEvents;
    Q_EMIT eventsChanged();
}

void AppStore::loadReminders()
{
    CalendarBackend *backend = m_environment.calendar;
    if (!hasFullAccess(backend, CalendarBackend::Kind::reminders)) {
        m_reminders.clear();
        m_reminderMessage = reminderAccessHint;
        Q_EMIT remindersChanged();
        return;
    }

    // The fetch completes later on the main thread; the lists keep their values meanwhile. The
    // coroutine takes everything as arguments (no captures), so it owns what it uses.
    [](QPointer<AppStore> store, QPointer<CalendarBackend> source) -> QCoro::Task<> {
        QList<CalendarReminder> fetched;
        try {
            QCoro::Task<QList<CalendarReminder>> fetching = source->incompleteReminders();
            fetched = co_await fetching;
        } catch (const std::exception &) {
            // A failed fetch yields nothing, published below as an empty list.
        }
        // Publish in a main-thread job of its own, also when the fetch was done before it was
        // awaited: the load that started it has returned by then.
        co_await QCoro::sleepFor(0ms);
        if (!store) {
            co_return;
        }
        // Access may have been withdrawn while the fetch ran: then nothing fetched is shown.
        if (!hasFullAccess(store->m_environment.calendar, CalendarBackend::Kind::reminders)) {
            store->m_reminders.clear();
            Q_EMIT store->remindersChanged();
            co_return;
        }
        std::stable_sort(fetched.begin(), fetched.end(),
                         [](const CalendarReminder &left, const CalendarReminder &right) {
                             return dueKey(left) < dueKey(right);
                         });
        store->m_reminders = std::move(fetched);
        store->m_reminderMessage = noIncompleteReminders;
        Q_EMIT store->remindersChanged();
    }(QPointer<AppStore>(this), QPointer<CalendarBackend>(backend));
}

void AppStore::enableCalendar()
{
    askThenLoad(QPointer<AppStore>(this), QPointer<CalendarBackend>(m_environment.calendar),
                CalendarBackend::Kind::events, &AppStore::loadCalendar);
}

void AppStore::enableReminders()
{
    askThenLoad(QPointer<AppStore>(this), QPointer<CalendarBackend>(m_environment.calendar),
                CalendarBackend::Kind::reminders, &AppStore::loadReminders);
}

void AppStore::completeReminder(const CalendarReminder &reminder)
{
    CalendarBackend *backend = m_environment.calendar;
    if (!backend) {
        return;
    }
    // A copy: the argument may be an entry of the list that changes below.
    CalendarReminder completed = reminder;
    completed.completed = true;
    try {
        backend->saveReminder(completed);
    } catch (const std::exception &failure) {
        // The listed reminder was never marked, so it stays incomplete; no reload.
        setError(QString::fromUtf8(failure.what()));
        return;
    }
    // Shown done until the reload, which drops it, completes.
    for (CalendarReminder &listed : m_reminders) {
        if (listed.identifier == completed.identifier) {
            listed.completed = true;
        }
    }
    Q_EMIT remindersChanged();
    loadReminders();
}
