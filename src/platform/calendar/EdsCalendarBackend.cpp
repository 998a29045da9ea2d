#include "platform/calendar/EdsCalendarBackend.h"

#include "model/common/DomainError.h"
#include "platform/EdsSession.h"
#include "platform/GObjectRef.h"
#include "platform/PlatformLog.h"
#include "platform/calendar/EdsCalendarService.h"

#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <utility>

EdsCalendarBackend::EdsCalendarBackend(QObject *parent)
    : CalendarBackend(parent)
    , m_cancellable(g_cancellable_new())
{
    if (!EdsSession::registryCanStart()) {
        qCWarning(lcCalendar)
            << "The calendar service's settings schema is not installed; the calendar is not read";
        m_access = Access::notInstalled;
        // Told as an answer of the service would be, once the owner follows the changes.
        QMetaObject::invokeMethod(this, &CalendarBackend::changed, Qt::QueuedConnection);
        return;
    }
    awaitRegistry(connectRegistry());
    // Called on this thread by the main loop Qt runs, never after the watch ends.
    m_watch = g_bus_watch_name(
        G_BUS_TYPE_SESSION, EdsCalls::registryName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection *, const gchar *, const gchar *, gpointer self) {
            static_cast<EdsCalendarBackend *>(self)->ownerChanged(true);
        },
        [](GDBusConnection *, const gchar *, gpointer self) {
            static_cast<EdsCalendarBackend *>(self)->ownerChanged(false);
        },
        this, nullptr);
    // A service that owns its name but is stuck leaves the registry waiting for up to the bus's
    // own timeout: say sooner that it does not answer.
    QTimer::singleShot(connectBound, this, [this] {
        if (m_access == Access::notDetermined) {
            m_access = Access::unreachable;
            Q_EMIT changed();
        }
    });
}

EdsCalendarBackend::~EdsCalendarBackend()
{
    if (m_watch != 0) {
        g_bus_unwatch_name(m_watch);
    }
    // Calls still waiting for the service end now; their answers find nothing to update.
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    if (m_service) {
        m_service->silence();
    }
}

QFuture<std::shared_ptr<EdsCalendarBackend::Registry>> EdsCalendarBackend::connectRegistry()
{
    if (m_connecting.isValid() && !m_connecting.isFinished()) {
        return m_connecting;
    }
    m_connecting = EdsCalls::AsyncCall<std::shared_ptr<Registry>>::start(
        [](GObject *, GAsyncResult *result) {
            auto answer = std::make_shared<Registry>();
            EdsCalls::ErrorSlot error;
            answer->registry = GObjectRef<ESourceRegistry>(e_source_registry_new_finish(result, error.out()));
            error.log("could not reach the calendar service:");
            return answer;
        },
        [](GAsyncReadyCallback callback, gpointer data) {
            // Never cancelled: a registry given up half-way leaves the later ones in this process
            // failing. One that comes after the backend went is dropped by its awaiter's guard.
            e_source_registry_new(nullptr, callback, data);
        });
    return m_connecting;
}

QCoro::Task<bool> EdsCalendarBackend::awaitRegistry(QFuture<std::shared_ptr<Registry>> connecting)
{
    const QPointer<EdsCalendarBackend> guard(this);
    const std::shared_ptr<Registry> answer = co_await connecting;
    if (!guard) {
        co_return false;
    }
    adopt(answer);
    co_return m_access == Access::fullAccess;
}

void EdsCalendarBackend::adopt(const std::shared_ptr<Registry> &answer)
{
    // The registry object is made whether or not a service is on the bus; only one that
    // answered holds sources (the service always has its built-in ones).
    if (!m_service && answer && answer->registry && EdsCalls::hasSources(answer->registry.get())) {
        m_service = std::make_shared<Service>(answer->registry, [this] { announceChange(); });
        m_service->m_self = m_service;
    }
    const Access access = m_service ? Access::fullAccess : Access::unreachable;
    if (access != m_access) {
        m_access = access;
        Q_EMIT changed();
    }
}

void EdsCalendarBackend::ownerChanged(bool owned)
{
    if (!owned) {
        // Its proxies would lead to a name without an owner, or to objects a new process does not
        // have: nothing read through them could be told from an empty list.
        lost();
        return;
    }
    // Back on the bus, or there for the first time: found again unless a search runs already.
    if (!m_service && !(m_connecting.isValid() && !m_connecting.isFinished())) {
        awaitRegistry(connectRegistry());
    }
}

void EdsCalendarBackend::lost()
{
    if (!m_service) {
        return;
    }
    qCWarning(lcCalendar) << "The calendar service left the bus; it is looked for again when it returns";
    m_service->leave();
    m_service.reset();
    m_schedule = {};
    m_eventsStale = true;
    m_access = Access::unreachable;
    Q_EMIT changed();
}

void EdsCalendarBackend::announceChange()
{
    m_eventsStale = true;
    // A burst of changes is announced once, after the service's signals are handled.
    if (m_changePending) {
        return;
    }
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

CalendarBackend::Access EdsCalendarBackend::access(Kind) const
{
    return m_access;
}

QCoro::Task<bool> EdsCalendarBackend::requestAccess(Kind)
{
    if (m_service) {
        co_return true;
    }
    if (m_access == Access::notInstalled) {
        co_return false;
    }
    QCoro::Task<bool> waiting = awaitRegistry(connectRegistry());
    co_return co_await waiting;
}

CalendarSchedule EdsCalendarBackend::schedule(const QDateTime &start, const QDateTime &end)
{
    if (!m_service) {
        return {};
    }
    // The answer is what the last read found; a read of this window follows when the data or
    // the window changed, and announces a different answer. A window read ends at a midnight:
    // one that ends a week from now moves every minute, and its every read expands every
    // repeating event again.
    const QDate lastDay = end.time() == QTime(0, 0) ? end.date() : end.date().addDays(1);
    m_wanted
        = { start,
            end.timeSpec() == Qt::LocalTime ? lastDay.startOfDay() : lastDay.startOfDay(end.timeZone()) };
    if (!m_reading && (m_eventsStale || m_wanted != m_read)) {
        readEvents();
    }
    return m_schedule;
}

QList<CalendarEvent> EdsCalendarBackend::events(const QDateTime &start, const QDateTime &end)
{
    const CalendarSchedule read = schedule(start, end);
    const qint64 from = start.toMSecsSinceEpoch();
    const qsizetype before = read.startingBefore(end.toMSecsSinceEpoch());
    QList<CalendarEvent> overlapping;
    for (qsizetype i = 0; i < before; ++i) {
        if (read.ends.at(i) >= from) {
            overlapping.append(read.events.at(i));
        }
    }
    return overlapping;
}

QCoro::Task<> EdsCalendarBackend::readEvents()
{
    const QPointer<EdsCalendarBackend> guard(this);
    m_reading = true;
    bool differs = false;
    do {
        const Window window = m_wanted;
        const std::shared_ptr<Service> service = m_service;
        m_eventsStale = false;
        // The read holds the service and the cancellable itself, so this backend may go meanwhile.
        QCoro::Task<QList<QList<CalendarEvent>>> reading = Service::events(
            service, window.first, window.second,
            GObjectRef<GCancellable>(static_cast<GCancellable *>(g_object_ref(m_cancellable))));
        QList<QList<CalendarEvent>> calendars = co_await reading;
        if (!guard) {
            co_return;
        }
        // Ordered, and compared with the last read, on a worker: a week of repeating events is
        // thousands of them. None when the read found the same.
        QFuture<std::optional<CalendarSchedule>> ordering = EdsCalls::onWorker(
            [calendars = std::move(calendars), last = m_schedule]() -> std::optional<CalendarSchedule> {
                QList<CalendarEvent> events;
                for (const QList<CalendarEvent> &calendar : calendars) {
                    events.append(calendar);
                }
                CalendarSchedule read = CalendarSchedule::of(std::move(events));
                if (read.events == last.events) {
                    return std::nullopt;
                }
                return read;
            });
        std::optional<CalendarSchedule> read = co_await ordering;
        if (!guard) {
            co_return;
        }
        // Read from a service that left the bus meanwhile: nothing of it is kept.
        if (m_service != service) {
            break;
        }
        if (read) {
            differs = true;
            m_schedule = std::move(*read);
        }
        m_read = window;
        // A service gone meanwhile is read no more.
    } while (m_service && (m_wanted != m_read || m_eventsStale));
    m_reading = false;
    if (differs) {
        Q_EMIT changed();
    }
}

QCoro::Task<QList<CalendarReminder>> EdsCalendarBackend::incompleteReminders()
{
    if (!m_service) {
        co_return {};
    }
    // The fetch holds the service and the cancellable itself, so this backend may go meanwhile.
    QCoro::Task<QList<CalendarReminder>> fetching = Service::incompleteReminders(
        m_service, GObjectRef<GCancellable>(static_cast<GCancellable *>(g_object_ref(m_cancellable))));
    co_return co_await fetching;
}

QCoro::Task<> EdsCalendarBackend::saveReminder(CalendarReminder reminder)
{
    if (!m_service) {
        throw DomainError(QStringLiteral("The desktop's calendar service is not available."));
    }
    // The save holds the service and the cancellable itself, so this backend may go meanwhile.
    QCoro::Task<> saving = Service::saveReminder(
        m_service, std::move(reminder),
        GObjectRef<GCancellable>(static_cast<GCancellable *>(g_object_ref(m_cancellable))));
    co_await saving;
}
