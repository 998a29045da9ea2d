#pragma once

#include "platform/calendar/EdsCalendarBackend.h"
#include "platform/calendar/EdsCalls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <qcoro/qcorotimer.h>
#include <utility>

// Included by the backend's own source alone.

// The answer of the source registry, or none when the service did not answer.
class EdsCalendarBackend::Registry
{
public:
    GObjectRef<ESourceRegistry> registry;
};

// The registry and the connected calendars and task lists. Main thread only: every GLib
// object here was made on it, so their signals and callbacks arrive on it too. Only the reading
// of a task list, and of a calendar's events, runs on a thread of its own (see incompleteTasks
// and EdsCalls::instances), with a client of its own reference.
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
    // The views of a service that left the bus are held (see heldViews).
    ~Service()
    {
        g_signal_handlers_disconnect_by_data(m_registry.get(), this);
        for (const GObjectRef<ECalClient> &client : std::as_const(m_clients)) {
            g_signal_handlers_disconnect_by_data(client.get(), this);
        }
        for (const GObjectRef<ECalClientView> &view : std::as_const(m_views)) {
            g_signal_handlers_disconnect_by_data(view.get(), this);
            if (m_left) {
                heldViews().append(view);
            }
        }
    }

    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // Nothing is announced any more (the backend is going away).
    void silence() { m_changed = nullptr; }
    // The service left the bus: nothing is announced any more, and its views are held.
    void leave()
    {
        silence();
        m_left = true;
    }

    // Letting go of a view calls the calendar factory by the service's well-known name, which
    // starts the whole service again when nothing owns that name. So the views of a calendar
    // whose process ended, and of a service that left the bus, are let go only once a calendar
    // is connected afresh (a factory is on the bus then); those of a service that never comes
    // back are held until the program ends.
    static QList<GObjectRef<ECalClientView>> &heldViews()
    {
        static auto *held = new QList<GObjectRef<ECalClientView>>;
        return *held;
    }

    // Every occurrence in [start, end) of every enabled calendar, recurring events expanded in
    // their own time zones, read with the service's asynchronous calls: a list for each calendar.
    static QCoro::Task<QList<QList<CalendarEvent>>> events(std::shared_ptr<Service> service, QDateTime start,
                                                           QDateTime end,
                                                           GObjectRef<GCancellable> cancellable)
    {
        QList<QList<CalendarEvent>> events;
        for (const GObjectRef<ESource> &source :
             EdsCalls::enabledSources(service->m_registry.get(), E_SOURCE_EXTENSION_CALENDAR)) {
            QCoro::Task<GObjectRef<ECalClient>> connecting
                = readClient(service, source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, cancellable);
            const GObjectRef<ECalClient> client = co_await connecting;
            if (g_cancellable_is_cancelled(cancellable.get())) {
                co_return {};
            }
            if (!client) {
                continue;
            }
            auto *selectable = static_cast<ESourceSelectable *>(
                e_source_get_extension(source.get(), E_SOURCE_EXTENSION_CALENDAR));
            QFuture<QList<CalendarEvent>> expanding = EdsCalls::instances(
                client, start, end, EdsCalls::text(e_source_get_display_name(source.get())),
                QColor::fromString(EdsCalls::text(e_source_selectable_get_color(selectable))), cancellable);
            events.append(co_await expanding);
        }
        co_return events;
    }

    // Every incomplete task of every enabled list. Each list is read, and its tasks made into
    // reminders, on a GLib worker thread: thousands of tasks cost the main thread nothing.
    static QCoro::Task<QList<CalendarReminder>> incompleteReminders(std::shared_ptr<Service> service,
                                                                    GObjectRef<GCancellable> cancellable)
    {
        QList<CalendarReminder> reminders;
        for (const GObjectRef<ESource> &source :
             EdsCalls::enabledSources(service->m_registry.get(), E_SOURCE_EXTENSION_TASK_LIST)) {
            QCoro::Task<GObjectRef<ECalClient>> connecting
                = readClient(service, source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, cancellable);
            const GObjectRef<ECalClient> client = co_await connecting;
            if (g_cancellable_is_cancelled(cancellable.get())) {
                co_return {};
            }
            if (!client) {
                continue;
            }
            QFuture<QList<CalendarReminder>> reading
                = incompleteTasks(client, EdsCalls::text(e_source_get_uid(source.get())),
                                  EdsCalls::text(e_source_get_display_name(source.get())), cancellable);
            reminders.append(co_await reading);
            if (g_cancellable_is_cancelled(cancellable.get())) {
                co_return {};
            }
        }
        co_return reminders;
    }

    // Saves the completed flag of one task with the service's asynchronous calls. The save gives
    // up, as unanswered, when the backend goes or the service has not answered within the bound.
    static QCoro::Task<> saveReminder(std::shared_ptr<Service> service, CalendarReminder reminder,
                                      GObjectRef<GCancellable> closing)
    {
        const qsizetype separator = reminder.identifier.indexOf(EdsCalls::identifierSeparator);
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

        const EdsCalls::BoundedWait wait(std::move(closing), EdsCalls::saveBound);
        const GObjectRef<GCancellable> &cancellable = wait.cancellable();
        QFuture<GObjectRef<ECalClient>> connecting
            = service->client(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, cancellable);
        const GObjectRef<ECalClient> client = co_await connecting;
        if (g_cancellable_is_cancelled(cancellable.get())) {
            throw DomainError(EdsCalls::noAnswer);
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

    // The process serving a calendar ended: its client and view lead nowhere now. The next read
    // opens it afresh, which starts the process again; it is announced only after a moment, so
    // that a registry ending with it (the whole service ending, whose calendar processes leave
    // the bus a little before the registry) is heard first and the read does not start the
    // service again.
    static void clientDied(EClient *client, gpointer data)
    {
        auto *service = static_cast<Service *>(data);
        const QString key
            = clientKey(e_client_get_source(client), e_cal_client_get_source_type(E_CAL_CLIENT(client)));
        qCInfo(lcCalendar) << "A calendar's process ended; it is opened again at the next read";
        service->m_reopening = QDeadlineTimer(reopenDelay);
        if (const GObjectRef<ECalClient> dead = service->m_clients.take(key)) {
            g_signal_handlers_disconnect_by_data(dead.get(), service);
        }
        if (GObjectRef<ECalClientView> view = service->m_views.take(key)) {
            g_signal_handlers_disconnect_by_data(view.get(), service);
            heldViews().append(std::move(view));
        }
        // A service dropped meanwhile (its registry left) announces nothing.
        QTimer::singleShot(reopenDelay, QCoreApplication::instance(), [self = service->m_self] {
            if (const std::shared_ptr<Service> alive = self.lock()) {
                alive->announceChange();
            }
        });
    }

    static QString clientKey(ESource *source, ECalClientSourceType type)
    {
        return EdsCalls::text(e_source_get_uid(source)) + QLatin1Char('/') + QString::number(int(type));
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
        g_signal_connect(client.get(), "backend-died", G_CALLBACK(&Service::clientDied), this);
        watch(client);
        m_clients.insert(key, client);
        heldViews().clear();
        return client;
    }

    // The client a read uses. Within `reopenDelay` after a calendar's process ended, one that
    // is not open is opened only once that moment is over and the service is still on the bus:
    // a read under way when the whole service ended would otherwise open its next calendar
    // before the registry's leaving is heard, and so start the service again.
    static QCoro::Task<GObjectRef<ECalClient>> readClient(std::shared_ptr<Service> service,
                                                          GObjectRef<ESource> source,
                                                          ECalClientSourceType type,
                                                          GObjectRef<GCancellable> cancellable)
    {
        const qint64 wait = service->m_reopening.remainingTime();
        if (wait > 0 && !service->m_clients.contains(clientKey(source.get(), type))) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(wait));
        }
        if (service->m_left || g_cancellable_is_cancelled(cancellable.get())) {
            co_return {};
        }
        QFuture<GObjectRef<ECalClient>> connecting = service->client(source, type, cancellable);
        co_return co_await connecting;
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
        return EdsCalls::AsyncCall<GObjectRef<ECalClient>>::start(
            [self, source, type](GObject *, GAsyncResult *result) {
                EdsCalls::ErrorSlot error;
                GObjectRef<ECalClient> client(E_CAL_CLIENT(e_cal_client_connect_finish(result, error.out())));
                error.log(type == E_CAL_CLIENT_SOURCE_TYPE_TASKS ? "could not open a reminders list:"
                                                                 : "could not open a calendar:");
                const std::shared_ptr<Service> service = self.lock();
                return client && service ? service->keep(source.get(), type, std::move(client)) : client;
            },
            [&](GAsyncReadyCallback callback, gpointer data) {
                e_cal_client_connect(source.get(), type, EdsCalls::skipConnectWait, cancellable.get(),
                                     callback, data);
            });
    }

    static inline const QString notInList = QStringLiteral("The reminder is no longer in its list.");
    static inline const QString unreadTask
        = QStringLiteral("The reminder couldn't be read from its list. Try again in a moment.");

    // A task as the service stores it, or why it could not be read.
    struct Stored
    {
        GObjectRef<ICalComponent> task;
        QString failure;
    };

    static QFuture<Stored> storedTask(const GObjectRef<ECalClient> &client, const QByteArray &uid,
                                      const GObjectRef<GCancellable> &cancellable)
    {
        return EdsCalls::AsyncCall<Stored>::start(
            [client](GObject *, GAsyncResult *result) {
                ICalComponent *read = nullptr;
                EdsCalls::ErrorSlot error;
                if (!e_cal_client_get_object_finish(client.get(), result, &read, error.out())) {
                    return Stored { {}, error.message(notInList, unreadTask) };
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
                    return Stored { {}, notInList };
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
        return EdsCalls::AsyncCall<QString>::start(
            [client](GObject *, GAsyncResult *result) {
                EdsCalls::ErrorSlot error;
                return e_cal_client_modify_object_finish(client.get(), result, error.out())
                    ? QString()
                    : error.message(
                        notInList,
                        QStringLiteral("The reminder couldn't be marked done. Check that its list can "
                                       "be changed in Evolution, then try again."));
            },
            [&](GAsyncReadyCallback callback, gpointer data) {
                e_cal_client_modify_object(client.get(), e_cal_component_get_icalcomponent(task.get()),
                                           E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE, cancellable.get(),
                                           callback, data);
            });
    }

    // A list's reading on a worker: what it reads from, and the reminders it made.
    struct TaskReading
    {
        QString sourceUid;
        QString listTitle;
        QList<CalendarReminder> reminders;
        QPromise<QList<CalendarReminder>> promise;
    };

    // The incomplete tasks of one list as reminders, read with the service's calls waited for on
    // a GLib worker thread (GLib does not wait for its workers at exit), the answer handed over
    // on the main thread. Cancelling ends the calls under way and gives nothing.
    static QFuture<QList<CalendarReminder>> incompleteTasks(const GObjectRef<ECalClient> &client,
                                                            QString sourceUid, QString listTitle,
                                                            const GObjectRef<GCancellable> &cancellable)
    {
        auto *reading = new TaskReading { std::move(sourceUid), std::move(listTitle), {}, {} };
        reading->promise.start();
        QFuture<QList<CalendarReminder>> future = reading->promise.future();
        // GLib runs the callback exactly once, on this thread, also when cancelled.
        GTask *task = g_task_new(
            client.get(), cancellable.get(),
            [](GObject *, GAsyncResult *, gpointer data) {
                const std::unique_ptr<TaskReading> done(static_cast<TaskReading *>(data));
                done->promise.addResult(std::move(done->reminders));
                done->promise.finish();
            },
            reading);
        g_task_set_task_data(task, reading, nullptr);
        g_task_run_in_thread(task, [](GTask *running, gpointer source, gpointer data, GCancellable *cancel) {
            auto *reading = static_cast<TaskReading *>(data);
            reading->reminders
                = readTasks(E_CAL_CLIENT(source), reading->sourceUid, reading->listTitle, cancel);
            g_task_return_boolean(running, TRUE);
        });
        g_object_unref(task);
        return future;
    }

    // Worker thread: the list's incomplete tasks, each let go of once read; nothing when the
    // read failed or was cancelled.
    static QList<CalendarReminder> readTasks(ECalClient *client, const QString &sourceUid,
                                             const QString &listTitle, GCancellable *cancellable)
    {
        GSList *components = nullptr;
        EdsCalls::ErrorSlot error;
        if (!e_cal_client_get_object_list_as_comps_sync(client, "(not is-completed?)", &components,
                                                        cancellable, error.out())) {
            error.log("could not read a reminders list:");
            return {};
        }
        QList<CalendarReminder> reminders;
        // The zones the tasks' due times name, looked up once each; null for one not found.
        QHash<QByteArray, GObjectRef<ICalTimezone>> zones;
        for (GSList *item = components; item; item = item->next) {
            const GObjectRef<ECalComponent> task(static_cast<ECalComponent *>(item->data));
            if (g_cancellable_is_cancelled(cancellable)
                || e_cal_component_get_status(task.get()) == I_CAL_STATUS_COMPLETED) {
                continue;
            }
            CalendarReminder reminder = reminderOf(task.get(), sourceUid, listTitle);
            readDue(client, task.get(), zones, cancellable, reminder);
            reminders.append(std::move(reminder));
        }
        g_slist_free(components);
        if (g_cancellable_is_cancelled(cancellable)) {
            return {};
        }
        return reminders;
    }

    // Worker thread: the due instant of a task, in the zone its TZID names, which the service
    // resolves.
    static void readDue(ECalClient *client, ECalComponent *task,
                        QHash<QByteArray, GObjectRef<ICalTimezone>> &zones, GCancellable *cancellable,
                        CalendarReminder &reminder)
    {
        ECalComponentDateTime *due = e_cal_component_get_due(task);
        if (!due) {
            return;
        }
        const std::unique_ptr<ECalComponentDateTime, void (*)(gpointer)> held(due,
                                                                              &e_cal_component_datetime_free);
        ICalTime *value = e_cal_component_datetime_get_value(due);
        const QByteArray tzid = e_cal_component_datetime_get_tzid(due);
        if (value && !i_cal_time_is_date(value) && !i_cal_time_is_utc(value) && !tzid.isEmpty()) {
            auto zone = zones.find(tzid);
            if (zone == zones.end()) {
                ICalTimezone *found = nullptr;
                EdsCalls::ErrorSlot error;
                // The zone belongs to the client's cache: take a reference of our own.
                zone = zones.insert(
                    tzid,
                    e_cal_client_get_timezone_sync(client, tzid.constData(), &found, cancellable, error.out())
                            && found
                        ? GObjectRef<ICalTimezone>(static_cast<ICalTimezone *>(g_object_ref(found)))
                        : GObjectRef<ICalTimezone>());
            }
            if (*zone) {
                i_cal_time_set_timezone(value, zone->get());
            }
        }
        const QDateTime instant = EdsCalls::toDateTime(value);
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
        reminder.identifier
            = sourceUid + EdsCalls::identifierSeparator + EdsCalls::text(e_cal_component_get_uid(task));
        if (ECalComponentText *summary = e_cal_component_get_summary(task)) {
            reminder.title = EdsCalls::text(e_cal_component_text_get_value(summary));
            e_cal_component_text_free(summary);
        }
        reminder.notes
            = EdsCalls::text(i_cal_component_get_description(e_cal_component_get_icalcomponent(task)));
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
        EdsCalls::ErrorSlot error;
        if (!e_cal_client_get_view_finish(E_CAL_CLIENT(client), result, &created, error.out())) {
            error.log("could not follow a calendar's changes:");
            return;
        }
        GObjectRef<ECalClientView> view(created);
        const std::shared_ptr<Service> service = self->lock();
        auto *calendar = E_CAL_CLIENT(client);
        const QString key
            = clientKey(e_client_get_source(E_CLIENT(calendar)), e_cal_client_get_source_type(calendar));
        // A client that died meanwhile, or a service gone, is followed no more; its factory may
        // be gone too.
        if (!service || service->m_clients.value(key).get() != calendar) {
            heldViews().append(std::move(view));
            return;
        }
        for (const char *signal : { "objects-added", "objects-modified", "objects-removed" }) {
            g_signal_connect(view.get(), signal, G_CALLBACK(&Service::objectsChanged), service.get());
        }
        startView(view);
        service->m_views.insert(key, std::move(view));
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
        EdsCalls::ErrorSlot error;
        if (!g_task_propagate_boolean(G_TASK(result), error.out())) {
            error.log("could not follow a calendar's changes:");
        }
    }

    friend class EdsCalendarBackend;

    GObjectRef<ESourceRegistry> m_registry;
    std::function<void()> m_changed;
    std::weak_ptr<Service> m_self;
    bool m_left = false;
    // Runs while a calendar's process ended a moment ago (see readClient).
    QDeadlineTimer m_reopening;
    // The connected calendars and task lists, and the views that follow them, by clientKey.
    QHash<QString, GObjectRef<ECalClient>> m_clients;
    QHash<QString, GObjectRef<ECalClientView>> m_views;
};
