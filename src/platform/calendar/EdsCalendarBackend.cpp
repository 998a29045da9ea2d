#include "platform/calendar/EdsCalendarBackend.h"

#include "model/common/DomainError.h"
#include "platform/GObjectRef.h"
#include "platform/PlatformLog.h"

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

namespace {

using namespace std::chrono_literals;

// Connecting never waits for a remote calendar to come online: its cache answers meanwhile.
// (For libecal, -1 skips the wait; 0 would wait without end.)
constexpr guint32 skipConnectWait = guint32(-1);

// How long saving a reminder waits for the service before it gives up.
constexpr std::chrono::milliseconds saveBound = 10s;

const QString noAnswer = QStringLiteral("The calendar service did not answer. Try again in a moment.");

// The bus name of the service's source registry, which every calendar and task list comes from.
constexpr const char *registryName = "org.gnome.evolution.dataserver.Sources5";

// Tasks are named by their list and their UID; neither can hold a line break.
constexpr QChar identifierSeparator = QLatin1Char('\n');

// An error slot that frees what the call put in it.
class ErrorSlot
{
public:
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot &) = delete;
    ErrorSlot &operator=(const ErrorSlot &) = delete;
    ~ErrorSlot() { g_clear_error(&m_error); }

    GError **out() { return &m_error; }
    // For failures that end in an empty answer rather than an error the user reads.
    void log(const char *doing) const
    {
        if (m_error && !g_error_matches(m_error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            qCWarning(lcCalendar) << doing << m_error->message;
        }
    }
    // A call given up (the wait ran out, the backend went) is one the service did not answer.
    QString message() const
    {
        if (!m_error || g_error_matches(m_error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            return noAnswer;
        }
        return QString::fromUtf8(m_error->message);
    }

private:
    GError *m_error = nullptr;
};

// A GLib asynchronous call as a future: its callback, run by the main loop on the thread that
// started it, hands what the finish function gives to the future.
template<typename Result>
class AsyncCall
{
public:
    using Finish = std::function<Result(GObject *, GAsyncResult *)>;
    using Begin = std::function<void(GAsyncReadyCallback, gpointer)>;

    explicit AsyncCall(Finish finish)
        : m_finish(std::move(finish))
    {
    }

    static QFuture<Result> start(Finish finish, const Begin &begin)
    {
        auto call = std::make_unique<AsyncCall>(std::move(finish));
        call->m_promise.start();
        QFuture<Result> future = call->m_promise.future();
        // The callback takes the call back; GLib runs it exactly once, also when cancelled.
        begin(&AsyncCall::finished, call.release());
        return future;
    }

private:
    static void finished(GObject *source, GAsyncResult *result, gpointer data)
    {
        const std::unique_ptr<AsyncCall> call(static_cast<AsyncCall *>(data));
        call->m_promise.addResult(call->m_finish(source, result));
        call->m_promise.finish();
    }

    QPromise<Result> m_promise;
    Finish m_finish;
};

// The cancellable of one operation: cancelled with the one it is made from, and when `bound`
// has passed.
class BoundedWait
{
public:
    BoundedWait(GObjectRef<GCancellable> outer, std::chrono::milliseconds bound)
        : m_outer(std::move(outer))
        , m_cancellable(g_cancellable_new())
    {
        // Called at once, and 0 returned, when the outer one is cancelled already.
        m_link = g_cancellable_connect(m_outer.get(), G_CALLBACK(&BoundedWait::cancel),
                                       g_object_ref(m_cancellable.get()), &g_object_unref);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                         [cancellable = m_cancellable] { g_cancellable_cancel(cancellable.get()); });
        m_timer.start(bound);
    }
    BoundedWait(const BoundedWait &) = delete;
    BoundedWait &operator=(const BoundedWait &) = delete;
    ~BoundedWait() { g_cancellable_disconnect(m_outer.get(), m_link); }

    const GObjectRef<GCancellable> &cancellable() const { return m_cancellable; }

private:
    static void cancel(GCancellable *, gpointer inner)
    {
        g_cancellable_cancel(static_cast<GCancellable *>(inner));
    }

    GObjectRef<GCancellable> m_outer;
    GObjectRef<GCancellable> m_cancellable;
    gulong m_link = 0;
    QTimer m_timer;
};

QString text(const char *value)
{
    return QString::fromUtf8(value);
}

QDateTime toDateTime(ICalTime *time)
{
    if (!time || i_cal_time_is_null_time(time)) {
        return {};
    }
    const QDate date(i_cal_time_get_year(time), i_cal_time_get_month(time), i_cal_time_get_day(time));
    if (!date.isValid()) {
        return {};
    }
    if (i_cal_time_is_date(time)) {
        return date.startOfDay();
    }
    if (i_cal_time_is_utc(time)) {
        return QDateTime::fromSecsSinceEpoch(i_cal_time_as_timet(time));
    }
    if (ICalTimezone *zone = i_cal_time_get_timezone(time)) {
        return QDateTime::fromSecsSinceEpoch(i_cal_time_as_timet_with_zone(time, zone));
    }
    // A floating time is the local clock's. A leap second is shown as the second before it.
    const QTime clock(i_cal_time_get_hour(time), i_cal_time_get_minute(time),
                      std::min(i_cal_time_get_second(time), 59));
    return clock.isValid() ? QDateTime(date, clock) : QDateTime();
}

bool hasSources(ESourceRegistry *registry)
{
    GList *list = e_source_registry_list_sources(registry, nullptr);
    const bool any = list != nullptr;
    g_list_free_full(list, g_object_unref);
    return any;
}

QList<GObjectRef<ESource>> enabledSources(ESourceRegistry *registry, const char *extension)
{
    QList<GObjectRef<ESource>> sources;
    GList *list = e_source_registry_list_enabled(registry, extension);
    for (GList *item = list; item; item = item->next) {
        sources.append(GObjectRef<ESource>(static_cast<ESource *>(item->data)));
    }
    g_list_free(list);
    return sources;
}

// The occurrences of one calendar, collected as the service expands them; the promise is kept
// once the service lets go of the collection.
struct InstanceSink
{
    QList<CalendarEvent> events;
    QString calendarTitle;
    QColor calendarColor;
    QPromise<QList<CalendarEvent>> promise;
};

gboolean collectInstance(ICalComponent *component, ICalTime *start, ICalTime *end, gpointer data,
                         GCancellable *, GError **)
{
    auto *sink = static_cast<InstanceSink *>(data);
    CalendarEvent event;
    event.identifier = text(i_cal_component_get_uid(component));
    event.title = text(i_cal_component_get_summary(component));
    event.startDate = toDateTime(start);
    event.endDate = toDateTime(end);
    event.isAllDay = start && i_cal_time_is_date(start);
    event.location = text(i_cal_component_get_location(component));
    event.notes = text(i_cal_component_get_description(component));
    const GObjectRef<ICalProperty> url(i_cal_component_get_first_property(component, I_CAL_URL_PROPERTY));
    if (url) {
        const QUrl link(text(i_cal_property_get_url(url.get())));
        if (link.isValid() && !link.isEmpty()) {
            event.url = link;
        }
    }
    event.calendarTitle = sink->calendarTitle;
    event.calendarColor = sink->calendarColor;
    if (event.startDate.isValid()) {
        if (!event.endDate.isValid() || event.endDate < event.startDate) {
            event.endDate = event.startDate;
        }
        sink->events.append(std::move(event));
    }
    return TRUE;
}

void expansionDone(gpointer data)
{
    const std::unique_ptr<InstanceSink> sink(static_cast<InstanceSink *>(data));
    sink->promise.addResult(std::move(sink->events));
    sink->promise.finish();
}

// Every occurrence in [start, end) of the client's events. The service reads the objects and
// expands their recurrences in its own time; the main thread never waits for it.
QFuture<QList<CalendarEvent>> instances(ECalClient *client, const QDateTime &start, const QDateTime &end,
                                        const QString &calendarTitle, const QColor &calendarColor,
                                        GCancellable *cancellable)
{
    auto sink = std::make_unique<InstanceSink>();
    sink->calendarTitle = calendarTitle;
    sink->calendarColor = calendarColor;
    sink->promise.start();
    QFuture<QList<CalendarEvent>> future = sink->promise.future();
    // GLib lets go of the sink exactly once, when done, failed or cancelled.
    e_cal_client_generate_instances(client, start.toSecsSinceEpoch(), end.toSecsSinceEpoch(), cancellable,
                                    &collectInstance, sink.release(), &expansionDone);
    return future;
}

} // namespace

// The answer of the source registry, or none when the service did not answer.
class EdsCalendarBackend::Registry
{
public:
    GObjectRef<ESourceRegistry> registry;
};

// The registry and the connected calendars and task lists. Main thread only: every GLib
// object here was made on it, so their signals and callbacks arrive on it too.
class EdsCalendarBackend::Service
{
public:
    Service(GObjectRef<ESourceRegistry> registry, std::function<void()> changed)
        : m_registry(std::move(registry))
        , m_changed(std::move(changed))
    {
        for (const char *signal : { "source-added", "source-removed", "source-enabled", "source-disabled" }) {
            g_signal_connect(m_registry.get(), signal, G_CALLBACK(&Service::sourcesChanged), this);
        }
    }

    // Letting go of a view ends it without waiting for the service; stopping it first would wait.
    ~Service()
    {
        g_signal_handlers_disconnect_by_data(m_registry.get(), this);
        for (const GObjectRef<ECalClientView> &view : std::as_const(m_views)) {
            g_signal_handlers_disconnect_by_data(view.get(), this);
        }
    }

    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // Nothing is announced any more (the backend is going away).
    void silence() { m_changed = nullptr; }

    // Every occurrence in [start, end) of every enabled calendar, recurring events expanded in
    // their own time zones, read with the service's asynchronous calls.
    static QCoro::Task<QList<CalendarEvent>> events(std::shared_ptr<Service> service, QDateTime start,
                                                    QDateTime end, GObjectRef<GCancellable> cancellable)
    {
        QList<CalendarEvent> events;
        for (const GObjectRef<ESource> &source :
             enabledSources(service->m_registry.get(), E_SOURCE_EXTENSION_CALENDAR)) {
            QFuture<GObjectRef<ECalClient>> connecting
                = service->client(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, cancellable);
            const GObjectRef<ECalClient> client = co_await connecting;
            if (g_cancellable_is_cancelled(cancellable.get())) {
                co_return {};
            }
            if (!client) {
                continue;
            }
            auto *selectable = static_cast<ESourceSelectable *>(
                e_source_get_extension(source.get(), E_SOURCE_EXTENSION_CALENDAR));
            QFuture<QList<CalendarEvent>> expanding
                = instances(client.get(), start, end, text(e_source_get_display_name(source.get())),
                            QColor::fromString(text(e_source_selectable_get_color(selectable))),
                            cancellable.get());
            events.append(co_await expanding);
        }
        co_return events;
    }

    // Every incomplete task of every enabled list, read with the service's asynchronous calls.
    static QCoro::Task<QList<CalendarReminder>> incompleteReminders(std::shared_ptr<Service> service,
                                                                    GObjectRef<GCancellable> cancellable)
    {
        QList<CalendarReminder> reminders;
        for (const GObjectRef<ESource> &source :
             enabledSources(service->m_registry.get(), E_SOURCE_EXTENSION_TASK_LIST)) {
            QFuture<GObjectRef<ECalClient>> connecting
                = service->client(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, cancellable);
            const GObjectRef<ECalClient> client = co_await connecting;
            if (g_cancellable_is_cancelled(cancellable.get())) {
                co_return {};
            }
            if (!client) {
                continue;
            }
            QFuture<QList<GObjectRef<ECalComponent>>> listing = incompleteTasks(client, cancellable);
            const QList<GObjectRef<ECalComponent>> tasks = co_await listing;
            const QString sourceUid = text(e_source_get_uid(source.get()));
            const QString listTitle = text(e_source_get_display_name(source.get()));
            for (const GObjectRef<ECalComponent> &task : tasks) {
                if (e_cal_component_get_status(task.get()) == I_CAL_STATUS_COMPLETED) {
                    continue;
                }
                CalendarReminder reminder = reminderOf(task.get(), sourceUid, listTitle);
                QCoro::Task<> dating = resolveDue(client, task, cancellable, reminder);
                co_await dating;
                reminders.append(std::move(reminder));
            }
        }
        co_return reminders;
    }

    // Saves the completed flag of one task with the service's asynchronous calls. The save gives
    // up, as unanswered, when the backend goes or the service has not answered within the bound.
    static QCoro::Task<> saveReminder(std::shared_ptr<Service> service, CalendarReminder reminder,
                                      GObjectRef<GCancellable> closing)
    {
        const qsizetype separator = reminder.identifier.indexOf(identifierSeparator);
        if (separator < 0) {
            throw DomainError(QStringLiteral("The reminder is not one of the desktop's task lists."));
        }
        const QByteArray sourceUid = reminder.identifier.left(separator).toUtf8();
        const QByteArray uid = reminder.identifier.mid(separator + 1).toUtf8();
        const GObjectRef<ESource> source(
            e_source_registry_ref_source(service->m_registry.get(), sourceUid.constData()));
        if (!source) {
            throw DomainError(QStringLiteral("The reminder's list is no longer available."));
        }

        const BoundedWait wait(std::move(closing), saveBound);
        const GObjectRef<GCancellable> &cancellable = wait.cancellable();
        QFuture<GObjectRef<ECalClient>> connecting
            = service->client(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, cancellable);
        const GObjectRef<ECalClient> client = co_await connecting;
        if (g_cancellable_is_cancelled(cancellable.get())) {
            throw DomainError(noAnswer);
        }
        if (!client) {
            throw DomainError(QStringLiteral("The reminder's list could not be opened."));
        }

        QFuture<Stored> reading = storedTask(client, uid, cancellable);
        const Stored stored = co_await reading;
        if (!stored.task) {
            throw DomainError(stored.failure);
        }
        const GObjectRef<ECalComponent> component = withCompletion(stored.task, reminder.completed);

        QFuture<QString> writing = modify(client, component, cancellable);
        const QString failure = co_await writing;
        if (!failure.isEmpty()) {
            throw DomainError(failure);
        }
    }

private:
    static void sourcesChanged(ESourceRegistry *, ESource *, gpointer data)
    {
        static_cast<Service *>(data)->announceChange();
    }

    static void objectsChanged(ECalClientView *, const GSList *, gpointer data)
    {
        static_cast<Service *>(data)->announceChange();
    }

    void announceChange()
    {
        if (m_changed) {
            m_changed();
        }
    }

    static QString clientKey(ESource *source, ECalClientSourceType type)
    {
        return text(e_source_get_uid(source)) + QLatin1Char('/') + QString::number(int(type));
    }

    // A client is kept for later reads and watched for changes; the first one connected wins.
    GObjectRef<ECalClient> keep(ESource *source, ECalClientSourceType type, GObjectRef<ECalClient> client)
    {
        const QString key = clientKey(source, type);
        if (const auto found = m_clients.constFind(key); found != m_clients.constEnd()) {
            return *found;
        }
        // Floating times are the local clock's (the service would take them as UTC).
        const QByteArray zoneName = QTimeZone::systemTimeZoneId();
        if (ICalTimezone *local = i_cal_timezone_get_builtin_timezone(zoneName.constData())) {
            e_cal_client_set_default_timezone(client.get(), local);
        }
        watch(client);
        m_clients.insert(key, client);
        return client;
    }

    QFuture<GObjectRef<ECalClient>> client(const GObjectRef<ESource> &source, ECalClientSourceType type,
                                           const GObjectRef<GCancellable> &cancellable)
    {
        if (const auto found = m_clients.constFind(clientKey(source.get(), type));
            found != m_clients.constEnd()) {
            QPromise<GObjectRef<ECalClient>> known;
            known.start();
            known.addResult(*found);
            known.finish();
            return known.future();
        }
        // The service may be gone when the answer comes: only a live one keeps the client.
        const std::weak_ptr<Service> self = m_self;
        return AsyncCall<GObjectRef<ECalClient>>::start(
            [self, source, type](GObject *, GAsyncResult *result) {
                ErrorSlot error;
                GObjectRef<ECalClient> client(E_CAL_CLIENT(e_cal_client_connect_finish(result, error.out())));
                error.log(type == E_CAL_CLIENT_SOURCE_TYPE_TASKS ? "could not open a reminders list:"
                                                                 : "could not open a calendar:");
                const std::shared_ptr<Service> service = self.lock();
                return client && service ? service->keep(source.get(), type, std::move(client)) : client;
            },
            [&](GAsyncReadyCallback callback, gpointer data) {
                e_cal_client_connect(source.get(), type, skipConnectWait, cancellable.get(), callback, data);
            });
    }

    // A task as the service stores it, or why it could not be read.
    struct Stored
    {
        GObjectRef<ICalComponent> task;
        QString failure;
    };

    static QFuture<Stored> storedTask(const GObjectRef<ECalClient> &client, const QByteArray &uid,
                                      const GObjectRef<GCancellable> &cancellable)
    {
        return AsyncCall<Stored>::start(
            [client](GObject *, GAsyncResult *result) {
                ICalComponent *read = nullptr;
                ErrorSlot error;
                if (!e_cal_client_get_object_finish(client.get(), result, &read, error.out())) {
                    return Stored { {}, error.message() };
                }
                GObjectRef<ICalComponent> task(read);
                // A task with separately stored occurrences comes wrapped in a calendar: take the task.
                if (task && i_cal_component_isa(task.get()) == I_CAL_VCALENDAR_COMPONENT) {
                    const GObjectRef<ICalComponent> inner(
                        i_cal_component_get_first_component(task.get(), I_CAL_VTODO_COMPONENT));
                    task = inner ? GObjectRef<ICalComponent>(i_cal_component_clone(inner.get()))
                                 : GObjectRef<ICalComponent>();
                }
                if (!task) {
                    return Stored { {}, QStringLiteral("The reminder is no longer in its list.") };
                }
                return Stored { std::move(task), {} };
            },
            [&](GAsyncReadyCallback callback, gpointer data) {
                e_cal_client_get_object(client.get(), uid.constData(), nullptr, cancellable.get(), callback,
                                        data);
            });
    }

    // The task marked done, or not done, as a new component.
    static GObjectRef<ECalComponent> withCompletion(const GObjectRef<ICalComponent> &task, bool completed)
    {
        const GObjectRef<ECalComponent> component(
            e_cal_component_new_from_icalcomponent(static_cast<ICalComponent *>(g_object_ref(task.get()))));
        if (!component) {
            throw DomainError(QStringLiteral("The reminder could not be read."));
        }
        if (completed) {
            const GObjectRef<ICalTime> completedAt(
                i_cal_time_new_current_with_zone(i_cal_timezone_get_utc_timezone()));
            e_cal_component_set_status(component.get(), I_CAL_STATUS_COMPLETED);
            e_cal_component_set_completed(component.get(), completedAt.get());
            e_cal_component_set_percent_complete(component.get(), 100);
        } else {
            e_cal_component_set_status(component.get(), I_CAL_STATUS_NEEDSACTION);
            e_cal_component_set_completed(component.get(), nullptr);
            e_cal_component_set_percent_complete(component.get(), -1);
        }
        return component;
    }

    // Writes the task back; the answer is empty when it was saved, else why not.
    static QFuture<QString> modify(const GObjectRef<ECalClient> &client,
                                   const GObjectRef<ECalComponent> &task,
                                   const GObjectRef<GCancellable> &cancellable)
    {
        return AsyncCall<QString>::start(
            [client](GObject *, GAsyncResult *result) {
                ErrorSlot error;
                return e_cal_client_modify_object_finish(client.get(), result, error.out()) ? QString()
                                                                                            : error.message();
            },
            [&](GAsyncReadyCallback callback, gpointer data) {
                e_cal_client_modify_object(client.get(), e_cal_component_get_icalcomponent(task.get()),
                                           E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE, cancellable.get(),
                                           callback, data);
            });
    }

    static QFuture<QList<GObjectRef<ECalComponent>>> incompleteTasks(const GObjectRef<ECalClient> &client,
                                                               const GObjectRef<GCancellable> &cancellable)
    {
        return AsyncCall<QList<GObjectRef<ECalComponent>>>::start(
            [client](GObject *, GAsyncResult *result) {
                GSList *components = nullptr;
                ErrorSlot error;
                QList<GObjectRef<ECalComponent>> tasks;
                // A failed read gives nothing.
                if (e_cal_client_get_object_list_as_comps_finish(client.get(), result, &components,
                                                                 error.out())) {
                    for (GSList *item = components; item; item = item->next) {
                        tasks.append(GObjectRef<ECalComponent>(static_cast<ECalComponent *>(item->data)));
                    }
                    g_slist_free(components);
                } else {
                    error.log("could not read a reminders list:");
                }
                return tasks;
            },
            [&](GAsyncReadyCallback callback, gpointer data) {
                e_cal_client_get_object_list_as_comps(client.get(), "(not is-completed?)", cancellable.get(),
                                                      callback, data);
            });
    }

    // The due instant of a task, in the zone its TZID names, which the service resolves.
    static QCoro::Task<> resolveDue(GObjectRef<ECalClient> client, GObjectRef<ECalComponent> task,
                                    GObjectRef<GCancellable> cancellable, CalendarReminder &reminder)
    {
        ECalComponentDateTime *due = e_cal_component_get_due(task.get());
        if (!due) {
            co_return;
        }
        const std::unique_ptr<ECalComponentDateTime, void (*)(gpointer)> held(due,
                                                                              &e_cal_component_datetime_free);
        ICalTime *value = e_cal_component_datetime_get_value(due);
        const QByteArray tzid = e_cal_component_datetime_get_tzid(due);
        if (value && !i_cal_time_is_date(value) && !i_cal_time_is_utc(value) && !tzid.isEmpty()) {
            QFuture<GObjectRef<ICalTimezone>> looking = AsyncCall<GObjectRef<ICalTimezone>>::start(
                [client](GObject *, GAsyncResult *result) {
                    ICalTimezone *zone = nullptr;
                    ErrorSlot error;
                    // The zone belongs to the client's cache: take a reference of our own.
                    if (e_cal_client_get_timezone_finish(client.get(), result, &zone, error.out()) && zone) {
                        return GObjectRef<ICalTimezone>(static_cast<ICalTimezone *>(g_object_ref(zone)));
                    }
                    return GObjectRef<ICalTimezone>();
                },
                [&](GAsyncReadyCallback callback, gpointer data) {
                    e_cal_client_get_timezone(client.get(), tzid.constData(), cancellable.get(), callback,
                                              data);
                });
            const GObjectRef<ICalTimezone> zone = co_await looking;
            if (zone) {
                i_cal_time_set_timezone(value, zone.get());
            }
        }
        const QDateTime instant = toDateTime(value);
        if (instant.isValid()) {
            reminder.dueDate = instant.date();
            if (!i_cal_time_is_date(value)) {
                reminder.dueTime = instant.time();
            }
        }
    }

    static CalendarReminder reminderOf(ECalComponent *task, const QString &sourceUid,
                                       const QString &listTitle)
    {
        CalendarReminder reminder;
        reminder.identifier = sourceUid + identifierSeparator + text(e_cal_component_get_uid(task));
        if (ECalComponentText *summary = e_cal_component_get_summary(task)) {
            reminder.title = text(e_cal_component_text_get_value(summary));
            e_cal_component_text_free(summary);
        }
        reminder.notes = text(i_cal_component_get_description(e_cal_component_get_icalcomponent(task)));
        reminder.listTitle = listTitle;
        return reminder;
    }

    // A live query over all of the client's objects: its changes become the backend's. The
    // query is asked for asynchronously; a service gone by its answer follows nothing.
    void watch(const GObjectRef<ECalClient> &client)
    {
        e_cal_client_get_view(client.get(), "#t", nullptr, &Service::viewCreated,
                              new std::weak_ptr<Service>(m_self));
    }

    static void viewCreated(GObject *client, GAsyncResult *result, gpointer data)
    {
        const std::unique_ptr<std::weak_ptr<Service>> self(static_cast<std::weak_ptr<Service> *>(data));
        ECalClientView *created = nullptr;
        ErrorSlot error;
        if (!e_cal_client_get_view_finish(E_CAL_CLIENT(client), result, &created, error.out())) {
            error.log("could not follow a calendar's changes:");
            return;
        }
        GObjectRef<ECalClientView> view(created);
        const std::shared_ptr<Service> service = self->lock();
        if (!service) {
            return;
        }
        for (const char *signal : { "objects-added", "objects-modified", "objects-removed" }) {
            g_signal_connect(view.get(), signal, G_CALLBACK(&Service::objectsChanged), service.get());
        }
        startView(view);
        service->m_views.append(std::move(view));
    }

    // Starting a view waits for the service's answer, so it is done on a GLib worker thread: a
    // stuck service never holds up the main thread, nor quitting (GLib does not wait for its
    // workers at exit). The task holds the view until the answer comes.
    static void startView(const GObjectRef<ECalClientView> &view)
    {
        GTask *task = g_task_new(view.get(), nullptr, &Service::viewStarted, nullptr);
        g_task_run_in_thread(task, [](GTask *running, gpointer source, gpointer, GCancellable *) {
            auto *started = static_cast<ECalClientView *>(source);
            GError *error = nullptr;
            // The first population is what is being read, not a change.
            e_cal_client_view_set_flags(started, E_CAL_CLIENT_VIEW_FLAGS_NONE, &error);
            if (!error) {
                e_cal_client_view_start(started, &error);
            }
            if (error) {
                g_task_return_error(running, error);
            } else {
                g_task_return_boolean(running, TRUE);
            }
        });
        g_object_unref(task);
    }

    static void viewStarted(GObject *, GAsyncResult *result, gpointer)
    {
        ErrorSlot error;
        if (!g_task_propagate_boolean(G_TASK(result), error.out())) {
            error.log("could not follow a calendar's changes:");
        }
    }

    friend class EdsCalendarBackend;

    GObjectRef<ESourceRegistry> m_registry;
    std::function<void()> m_changed;
    std::weak_ptr<Service> m_self;
    QHash<QString, GObjectRef<ECalClient>> m_clients;
    QList<GObjectRef<ECalClientView>> m_views;
};

EdsCalendarBackend::EdsCalendarBackend(QObject *parent)
    : CalendarBackend(parent)
    , m_cancellable(g_cancellable_new())
{
    awaitRegistry(connectRegistry());
    // Called on this thread by the main loop Qt runs, never after the watch ends.
    m_watch = g_bus_watch_name(
        G_BUS_TYPE_SESSION, registryName, G_BUS_NAME_WATCHER_FLAGS_NONE,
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
    m_connecting = AsyncCall<std::shared_ptr<Registry>>::start(
        [](GObject *, GAsyncResult *result) {
            auto answer = std::make_shared<Registry>();
            ErrorSlot error;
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
    if (!m_service && answer && answer->registry && hasSources(answer->registry.get())) {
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
            ErrorSlot error;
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
                startable = g_strcmp0(name, registryName) == 0;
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
