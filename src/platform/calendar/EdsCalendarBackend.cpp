#include "platform/calendar/EdsCalendarBackend.h"

#include "model/common/DomainError.h"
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
#include <qcoro/qcorofuture.h>
#include <utility>

EdsCalendarBackend::EdsCalendarBackend(QObject *parent)
    : CalendarBackend(parent)
    , m_cancellable(g_cancellable_new())
{
    awaitRegistry(connectRegistry());
    // Called on this thread by the main loop Qt runs, never after the watch ends.
    m_watch = g_bus_watch_name(
        G_BUS_TYPE_SESSION, EdsCalls::registryName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection *bus, const gchar *, const gchar *, gpointer self) {
            static_cast<EdsCalendarBackend *>(self)->ownerChanged(bus, true);
        },
        [](GDBusConnection *bus, const gchar *, gpointer self) {
            static_cast<EdsCalendarBackend *>(self)->ownerChanged(bus, false);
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
    g_bus_unwatch_name(m_watch);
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

void EdsCalendarBackend::ownerChanged(GDBusConnection *bus, bool owned)
{
    m_owned = owned;
    // Only a service that was there can go; one never found is unreachable already.
    if (!owned && m_service && bus) {
        checkGone(bus);
    }
}

void EdsCalendarBackend::checkGone(GDBusConnection *bus)
{
    if (m_checkingGone) {
        return;
    }
    m_checkingGone = true;
    g_dbus_connection_call(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames",
        nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, m_cancellable,
        [](GObject *source, GAsyncResult *result, gpointer self) {
            EdsCalls::ErrorSlot error;
            GVariant *answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out());
            // Cancelled: the backend is gone, and with it everything this would update.
            if (!answer && g_error_matches(*error.out(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                return;
            }
            auto *backend = static_cast<EdsCalendarBackend *>(self);
            backend->m_checkingGone = false;
            if (!answer) {
                error.log("could not ask whether the calendar service can start:");
                return;
            }
            bool startable = false;
            GVariantIter *names = nullptr;
            g_variant_get(answer, "(as)", &names);
            const gchar *name = nullptr;
            while (!startable && g_variant_iter_next(names, "&s", &name)) {
                startable = g_strcmp0(name, EdsCalls::registryName) == 0;
            }
            g_variant_iter_free(names);
            g_variant_unref(answer);
            // Owned again meanwhile, or startable on the next call: not gone.
            if (!startable && !backend->m_owned) {
                backend->gone();
            }
        },
        this);
}

void EdsCalendarBackend::gone()
{
    if (!m_service) {
        return;
    }
    qCWarning(lcCalendar) << "The calendar service left the bus and nothing can start it again";
    m_service->silence();
    m_service.reset();
    m_events.clear();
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
    QCoro::Task<bool> waiting = awaitRegistry(connectRegistry());
    co_return co_await waiting;
}

QList<CalendarEvent> EdsCalendarBackend::events(const QDateTime &start, const QDateTime &end)
{
    if (!m_service) {
        return {};
    }
    // The answer is what the last read found; a read of this window follows when the data or
    // the window changed, and announces a different answer.
    m_wanted = { start, end };
    if (!m_reading && (m_eventsStale || m_wanted != m_read)) {
        readEvents();
    }
    QList<CalendarEvent> overlapping;
    for (const CalendarEvent &event : std::as_const(m_events)) {
        if (event.startDate < end && event.endDate >= start) {
            overlapping.append(event);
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
        m_eventsStale = false;
        // The read holds the service and the cancellable itself, so this backend may go meanwhile.
        QCoro::Task<QList<CalendarEvent>> reading = Service::events(
            m_service, window.first, window.second,
            GObjectRef<GCancellable>(static_cast<GCancellable *>(g_object_ref(m_cancellable))));
        QList<CalendarEvent> read = co_await reading;
        if (!guard) {
            co_return;
        }
        differs = differs || read != m_events;
        m_events = std::move(read);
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
