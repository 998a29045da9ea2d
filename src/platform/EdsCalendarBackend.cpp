/*
 * Reads events and reminders from evolution-data-server and writes a reminder's completed state
 * back. The constructor has a worker fetch the source registry; the answer returns through
 * awaitRegistry() to adopt(), which creates the shared service object. Until then reads are empty
 * and saving throws. The service connects a client per source and kind on first use, keeps it for
 * later reads, and watches it with a live view. Signals from those views and from the registry end
 * in changed(), merged per burst. Events are read on the calling thread, reminders on a worker.
 */
#include "platform/EdsCalendarBackend.h"

#include "model/DomainError.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <atomic>
#include <functional>
#include <utility>

namespace {

// Events are read on the main thread: use what the calendar has cached rather than wait for
// a remote calendar to come online. The reminder fetch runs on a worker and may wait a little.
constexpr guint32 eventConnectWait = 0;
constexpr guint32 taskConnectWait = 5;

// Tasks are named by their list and their UID; neither can hold a line break.
constexpr QChar identifierSeparator = QLatin1Char('\n');

// One owned reference to a GObject.
template<typename T>
class GRef
{
public:
    GRef() = default;
    // Takes over a reference the caller already owns and adds none. A borrowed pointer must go
    // through g_object_ref() first, or it is released once too often.
    explicit GRef(T *adopted)
        : m_object(adopted)
    {
    }
    GRef(const GRef &other)
        : m_object(other.m_object ? static_cast<T *>(g_object_ref(other.m_object)) : nullptr)
    {
    }
    GRef(GRef &&other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    // Taking the argument by value serves copy and move alike: the swap hands the old object to
    // the parameter, which releases it on return. Assigning an object to itself is harmless for
    // the same reason.
    GRef &operator=(GRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GRef()
    {
        if (m_object) {
            g_object_unref(m_object);
        }
    }

    T *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};

// An error slot that frees what the call put in it.
class ErrorSlot
{
public:
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot &) = delete;
    ErrorSlot &operator=(const ErrorSlot &) = delete;
    // g_clear_error() accepts an empty slot, so a call that succeeded needs no special case. GLib
    // expects the slot to be empty when a call starts, hence a new one for each call that reports
    // into it.
    ~ErrorSlot() { g_clear_error(&m_error); }

    GError **out() { return &m_error; }
    QString message() const
    {
        return m_error ? QString::fromUtf8(m_error->message) : QStringLiteral("The calendar service did not answer.");
    }

private:
    GError *m_error = nullptr;
};

// A null pointer, which the calendar library returns for an absent property, becomes an empty
// string.
QString text(const char *value)
{
    return QString::fromUtf8(value);
}

// Converts to local time by the kind of value: a bare date, a UTC time, a time with a zone, then a
// floating time. The order matters, as only a time that matched none of the earlier kinds may be
// read on the local clock. Null or impossible values give an invalid QDateTime, which callers test
// for.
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
        // The first moment of the day rather than 00:00, which does not exist on a day when the
        // clock skips midnight.
        return date.startOfDay();
    }
    if (i_cal_time_is_utc(time)) {
        return QDateTime::fromSecsSinceEpoch(i_cal_time_as_timet(time));
    }
    if (ICalTimezone *zone = i_cal_time_get_timezone(time)) {
        return QDateTime::fromSecsSinceEpoch(i_cal_time_as_timet_with_zone(time, zone));
    }
    // A floating time is the local clock's. A leap second is shown as the second before it.
    const QTime clock(i_cal_time_get_hour(time), i_cal_time_get_minute(time), std::min(i_cal_time_get_second(time), 59));
    return clock.isValid() ? QDateTime(date, clock) : QDateTime();
}

// The registry hands over a list whose elements each carry a reference. The wrappers adopt those
// references, so afterwards only the list's own links are freed.
QList<GRef<ESource>> enabledSources(ESourceRegistry *registry, const char *extension)
{
    QList<GRef<ESource>> sources;
    GList *list = e_source_registry_list_enabled(registry, extension);
    for (GList *item = list; item; item = item->next) {
        sources.append(GRef<ESource>(static_cast<ESource *>(item->data)));
    }
    g_list_free(list);
    return sources;
}

// What collectInstance() needs besides the occurrence itself, passed through the library's untyped
// data pointer. The list is borrowed and must outlive the call that generates the occurrences.
struct InstanceSink
{
    QList<CalendarEvent> *events;
    QString calendarTitle;
    QColor calendarColor;
};

// Called once for each occurrence. The start and end come from the arguments, not from the
// component, because a recurring event's component describes the series while the arguments give
// this occurrence.
gboolean collectInstance(ICalComponent *component, ICalTime *start, ICalTime *end, gpointer data, GCancellable *, GError **)
{
    const auto *sink = static_cast<const InstanceSink *>(data);
    CalendarEvent event;
    event.identifier = text(i_cal_component_get_uid(component));
    event.title = text(i_cal_component_get_summary(component));
    event.startDate = toDateTime(start);
    event.endDate = toDateTime(end);
    event.isAllDay = start && i_cal_time_is_date(start);
    event.location = text(i_cal_component_get_location(component));
    event.notes = text(i_cal_component_get_description(component));
    const GRef<ICalProperty> url(i_cal_component_get_first_property(component, I_CAL_URL_PROPERTY));
    if (url) {
        const QUrl link(text(i_cal_property_get_url(url.get())));
        if (link.isValid() && !link.isEmpty()) {
            event.url = link;
        }
    }
    event.calendarTitle = sink->calendarTitle;
    event.calendarColor = sink->calendarColor;
    // An occurrence without a usable start is dropped. A missing end, or one before the start, is
    // replaced by the start: 10:00 to 09:00 becomes an event of no length at 10:00, so readers
    // never see a negative duration.
    if (event.startDate.isValid()) {
        if (!event.endDate.isValid() || event.endDate < event.startDate) {
            event.endDate = event.startDate;
        }
        sink->events->append(std::move(event));
    }
    // TRUE asks for the next occurrence; FALSE would end the enumeration, so even a dropped one
    // returns TRUE.
    return TRUE;
}

} // namespace

// The answer of the source registry: reached on a worker thread, handed to the main thread.
class EdsCalendarBackend::Registry
{
public:
    // Empty when the connection failed or was cancelled; adopt() tells the outcomes apart by this
    // alone.
    GRef<ESourceRegistry> registry;
};

// The registry and the calendar connections. Owned on the main thread, where its GLib signals
// arrive; the reminder fetch uses it from a worker while a main-thread reference keeps it.
class EdsCalendarBackend::Service
{
public:
    explicit Service(GRef<ESourceRegistry> registry)
        : m_registry(std::move(registry))
    {
        // The handlers get a bare pointer to this object, and GLib does not keep it alive. The
        // destructor therefore has to disconnect them.
        for (const char *signal : {"source-added", "source-removed", "source-enabled", "source-disabled"}) {
            g_signal_connect(m_registry.get(), signal, G_CALLBACK(&Service::sourcesChanged), this);
        }
    }

    ~Service()
    {
        // Others may still hold the registry and the views, so releasing our references does not
        // by itself stop their signals. Disconnecting first ensures that none reaches a destroyed
        // object.
        g_signal_handlers_disconnect_by_data(m_registry.get(), this);
        for (const GRef<ECalClientView> &view : std::as_const(m_views)) {
            g_signal_handlers_disconnect_by_data(view.get(), this);
            e_cal_client_view_stop(view.get(), nullptr);
        }
    }

    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // Called for every change of the calendars or their data; cleared before the backend goes.
    void setChangeHandler(std::function<void()> handler)
    {
        const QMutexLocker lock(&m_mutex);
        m_changed = std::move(handler);
    }

    // Gathers the occurrences of every enabled calendar that can be opened. One that cannot is
    // skipped, so the result may be partial, and it is grouped by calendar rather than ordered by
    // time.
    QList<CalendarEvent> events(const QDateTime &start, const QDateTime &end)
    {
        QList<CalendarEvent> events;
        for (const GRef<ESource> &source : enabledSources(m_registry.get(), E_SOURCE_EXTENSION_CALENDAR)) {
            const GRef<ECalClient> client = clientFor(source.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, eventConnectWait);
            if (!client) {
                continue;
            }
            auto *selectable = static_cast<ESourceSelectable *>(e_source_get_extension(source.get(), E_SOURCE_EXTENSION_CALENDAR));
            // The sink points at the local list, which is sound because the call below is
            // synchronous: the callbacks have finished before it returns.
            const InstanceSink sink {&events, text(e_source_get_display_name(source.get())),
                                     QColor::fromString(text(e_source_selectable_get_color(selectable)))};
            // Occurrences of recurring events come expanded, in their own time zones.
            e_cal_client_generate_instances_sync(client.get(), start.toSecsSinceEpoch(), end.toSecsSinceEpoch(), nullptr,
                                                 &collectInstance, const_cast<InstanceSink *>(&sink));
        }
        return events;
    }

    // Runs on a worker thread, so it shares only the mutex-guarded client table with the main
    // thread. A list that cannot be opened or queried is left out and the others are still
    // returned.
    QList<CalendarReminder> incompleteReminders()
    {
        QList<CalendarReminder> reminders;
        for (const GRef<ESource> &source : enabledSources(m_registry.get(), E_SOURCE_EXTENSION_TASK_LIST)) {
            const GRef<ECalClient> client = clientFor(source.get(), E_CAL_CLIENT_SOURCE_TYPE_TASKS, taskConnectWait);
            if (!client) {
                continue;
            }
            GSList *components = nullptr;
            ErrorSlot error;
            if (!e_cal_client_get_object_list_as_comps_sync(client.get(), "(not is-completed?)", &components, nullptr, error.out())) {
                // Without this the failed client would be found in the table again at each later
                // fetch.
                forget(source.get(), E_CAL_CLIENT_SOURCE_TYPE_TASKS);
                continue;
            }
            const QString sourceUid = text(e_source_get_uid(source.get()));
            const QString listTitle = text(e_source_get_display_name(source.get()));
            for (GSList *item = components; item; item = item->next) {
                auto *component = static_cast<ECalComponent *>(item->data);
                // The status is checked once more on the component, so a task marked completed is
                // left out even if the query returned it.
                if (e_cal_component_get_status(component) == I_CAL_STATUS_COMPLETED) {
                    continue;
                }
                reminders.append(reminderOf(client.get(), component, sourceUid, listTitle));
            }
            // Frees the list together with its components. This can happen here because
            // reminderOf() has copied what it needs into Qt values.
            e_client_util_free_object_slist(components);
        }
        return reminders;
    }

    // Reads the stored task, changes its completion properties and writes it back. Starting from
    // the stored copy keeps everything a CalendarReminder does not carry; its title, notes and due
    // date are not written. The calls block the calling thread, and each failure throws a
    // DomainError.
    void saveReminder(const CalendarReminder &reminder)
    {
        // Undoes the joining in reminderOf(). For "work", a line break and "42", the separator is
        // at 4: the left part names the list and the text from 5 on is the task's UID.
        const qsizetype separator = reminder.identifier.indexOf(identifierSeparator);
        if (separator < 0) {
            throw DomainError(QStringLiteral("The reminder is not one of the desktop's task lists."));
        }
        const QByteArray sourceUid = reminder.identifier.left(separator).toUtf8();
        const QByteArray uid = reminder.identifier.mid(separator + 1).toUtf8();
        const GRef<ESource> source(e_source_registry_ref_source(m_registry.get(), sourceUid.constData()));
        if (!source) {
            throw DomainError(QStringLiteral("The reminder's list is no longer available."));
        }
        const GRef<ECalClient> client = clientFor(source.get(), E_CAL_CLIENT_SOURCE_TYPE_TASKS, taskConnectWait);
        if (!client) {
            throw DomainError(QStringLiteral("The reminder's list could not be opened."));
        }

        ICalComponent *stored = nullptr;
        ErrorSlot readError;
        if (!e_cal_client_get_object_sync(client.get(), uid.constData(), nullptr, &stored, nullptr, readError.out())) {
            throw DomainError(readError.message());
        }
        GRef<ICalComponent> task(stored);
        // A task with separately stored occurrences comes wrapped in a calendar: take the task itself.
        if (i_cal_component_isa(task.get()) == I_CAL_VCALENDAR_COMPONENT) {
            const GRef<ICalComponent> inner(i_cal_component_get_first_component(task.get(), I_CAL_VTODO_COMPONENT));
            if (!inner) {
                throw DomainError(QStringLiteral("The reminder is no longer in its list."));
            }
            // The inner component belongs to the calendar around it, which this assignment
            // releases. The clone has no parent and can stand alone.
            task = GRef<ICalComponent>(i_cal_component_clone(inner.get()));
        }

        // The constructor takes over the reference it is given, while the wrapper will release its
        // own. The extra reference covers both.
        const GRef<ECalComponent> component(e_cal_component_new_from_icalcomponent(static_cast<ICalComponent *>(g_object_ref(task.get()))));
        if (!component) {
            throw DomainError(QStringLiteral("The reminder could not be read."));
        }
        // Status, completion time and percentage are changed together, since task programs may
        // look at any one of them to decide whether a task is done.
        if (reminder.completed) {
            const GRef<ICalTime> completedAt(i_cal_time_new_current_with_zone(i_cal_timezone_get_utc_timezone()));
            e_cal_component_set_status(component.get(), I_CAL_STATUS_COMPLETED);
            e_cal_component_set_completed(component.get(), completedAt.get());
            e_cal_component_set_percent_complete(component.get(), 100);
        } else {
            e_cal_component_set_status(component.get(), I_CAL_STATUS_NEEDSACTION);
            // Null removes the completion time and -1 removes the percentage, so nothing of the
            // earlier completion stays behind.
            e_cal_component_set_completed(component.get(), nullptr);
            e_cal_component_set_percent_complete(component.get(), -1);
        }

        ErrorSlot writeError;
        if (!e_cal_client_modify_object_sync(client.get(), e_cal_component_get_icalcomponent(component.get()), E_CAL_OBJ_MOD_THIS,
                                             E_CAL_OPERATION_FLAG_NONE, nullptr, writeError.out())) {
            throw DomainError(writeError.message());
        }
    }

private:
    static void sourcesChanged(ESourceRegistry *, ESource *, gpointer data)
    {
        static_cast<Service *>(data)->notifyChanged();
    }

    static void objectsChanged(ECalClientView *, const GSList *, gpointer data)
    {
        static_cast<Service *>(data)->notifyChanged();
    }

    // The handler runs with the mutex held, so once setChangeHandler() returns, the old handler is
    // neither running nor about to run. In exchange, a handler must not call back into anything
    // that takes this mutex; the one from adopt() merely queues a call.
    void notifyChanged()
    {
        const QMutexLocker lock(&m_mutex);
        if (m_changed) {
            m_changed();
        }
    }

    // The kind is part of the key because a client is connected for one kind of data: a source
    // opened for events cannot stand in for the same source opened for tasks.
    static QString clientKey(ESource *source, ECalClientSourceType type)
    {
        return text(e_source_get_uid(source)) + QLatin1Char('/') + QString::number(int(type));
    }

    // A connected client of the source, kept for later reads; connects on first use.
    GRef<ECalClient> clientFor(ESource *source, ECalClientSourceType type, guint32 wait)
    {
        const QString key = clientKey(source, type);
        {
            const QMutexLocker lock(&m_mutex);
            if (const auto found = m_clients.constFind(key); found != m_clients.constEnd()) {
                return *found;
            }
        }
        // Connecting happens without the lock, because it can take seconds and would hold up the
        // other thread's lookups and notifications. The price is that two threads may connect the
        // same source at once, so the table is checked again below.
        ErrorSlot error;
        GRef<ECalClient> client(E_CAL_CLIENT(e_cal_client_connect_sync(source, type, wait, nullptr, error.out())));
        if (!client) {
            return {};
        }
        GRef<ECalClientView> view = watch(client.get());

        const QMutexLocker lock(&m_mutex);
        if (const auto found = m_clients.constFind(key); found != m_clients.constEnd()) {
            // Another thread connected meanwhile: keep its client, drop this one's view.
            if (view) {
                g_signal_handlers_disconnect_by_data(view.get(), this);
                e_cal_client_view_stop(view.get(), nullptr);
            }
            return *found;
        }
        m_clients.insert(key, client);
        // A client whose view could not be created is still kept and can be read; it just
        // announces no changes.
        if (view) {
            m_views.append(view);
        }
        return client;
    }

    // A live query over all of the client's objects: its changes become the backend's.
    GRef<ECalClientView> watch(ECalClient *client)
    {
        ECalClientView *created = nullptr;
        ErrorSlot error;
        if (!e_cal_client_get_view_sync(client, "#t", &created, nullptr, error.out())) {
            return {};
        }
        GRef<ECalClientView> view(created);
        // The first population is what was just read, not a change.
        e_cal_client_view_set_flags(view.get(), E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
        for (const char *signal : {"objects-added", "objects-modified", "objects-removed"}) {
            g_signal_connect(view.get(), signal, G_CALLBACK(&Service::objectsChanged), this);
        }
        ErrorSlot startError;
        // Started after the handlers are connected, so that no change it reports goes unheard.
        e_cal_client_view_start(view.get(), startError.out());
        return view;
    }

    // A client that failed is connected anew next time (its service may have restarted).
    void forget(ESource *source, ECalClientSourceType type)
    {
        const QMutexLocker lock(&m_mutex);
        m_clients.remove(clientKey(source, type));
    }

    // Copies one task into a reminder that holds no library objects. Its identifier joins the
    // list's UID and the task's, since a task's UID is looked up within its own list and
    // saveReminder() has to find both again.
    CalendarReminder reminderOf(ECalClient *client, ECalComponent *component, const QString &sourceUid, const QString &listTitle)
    {
        CalendarReminder reminder;
        reminder.identifier = sourceUid + identifierSeparator + text(e_cal_component_get_uid(component));
        if (ECalComponentText *summary = e_cal_component_get_summary(component)) {
            reminder.title = text(e_cal_component_text_get_value(summary));
            e_cal_component_text_free(summary);
        }
        reminder.notes = text(i_cal_component_get_description(e_cal_component_get_icalcomponent(component)));
        reminder.listTitle = listTitle;
        if (ECalComponentDateTime *due = e_cal_component_get_due(component)) {
            ICalTime *value = e_cal_component_datetime_get_value(due);
            const char *tzid = e_cal_component_datetime_get_tzid(due);
            // A time with a zone name does not yet carry the zone itself, and toDateTime() would
            // take it for a floating local time. Dates and UTC times need no zone. If the lookup
            // fails, the time is read as it stands.
            if (value && !i_cal_time_is_date(value) && !i_cal_time_is_utc(value) && tzid && *tzid) {
                ICalTimezone *zone = nullptr;
                if (e_cal_client_get_timezone_sync(client, tzid, &zone, nullptr, nullptr) && zone) {
                    i_cal_time_set_timezone(value, zone);
                }
            }
            const QDateTime instant = toDateTime(value);
            if (instant.isValid()) {
                // Date and time are both taken from the local instant, so they agree: due at 23:30
                // UTC on 5 March is 01:30 on 6 March where the clock is two hours ahead. A bare
                // date sets no time.
                reminder.dueDate = instant.date();
                if (!i_cal_time_is_date(value)) {
                    reminder.dueTime = instant.time();
                }
            }
            e_cal_component_datetime_free(due);
        }
        return reminder;
    }

    GRef<ESourceRegistry> m_registry;
    // Guards the client table, the view list and the handler, which the main thread and the
    // reminder worker both reach.
    QMutex m_mutex;
    QHash<QString, GRef<ECalClient>> m_clients;
    QList<GRef<ECalClientView>> m_views;
    std::function<void()> m_changed;
};

EdsCalendarBackend::EdsCalendarBackend(QObject *parent)
    : CalendarBackend(parent)
    , m_cancellable(g_cancellable_new())
{
    // The task is not kept: the coroutine runs on by itself, and adopt() announces the result if
    // it changes the access.
    awaitRegistry(connectRegistry());
}

EdsCalendarBackend::~EdsCalendarBackend()
{
    // A connect still waiting for the service gives up, so the worker thread is not held.
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    // A reminder fetch in progress holds its own reference, so the service can outlive this
    // object. Clearing the handler stops it from reporting to a backend that is gone.
    if (m_service) {
        m_service->setChangeHandler({});
    }
}

// Callers that arrive while an attempt is running share its future; after it has finished, the
// next call starts a new attempt, which is how a failed connection is retried. The worker has its
// own reference to the cancellable, as the backend may be destroyed first.
QFuture<std::shared_ptr<EdsCalendarBackend::Registry>> EdsCalendarBackend::connectRegistry()
{
    if (!m_connecting.isValid() || m_connecting.isFinished()) {
        const GRef<GCancellable> cancellable(static_cast<GCancellable *>(g_object_ref(m_cancellable)));
        m_connecting = QtConcurrent::run([cancellable] {
            auto answer = std::make_shared<Registry>();
            ErrorSlot error;
            answer->registry = GRef<ESourceRegistry>(e_source_registry_new_sync(cancellable.get(), error.out()));
            return answer;
        });
    }
    return m_connecting;
}

QCoro::Task<bool> EdsCalendarBackend::awaitRegistry(QFuture<std::shared_ptr<Registry>> connecting)
{
    // The backend may be destroyed while this coroutine is suspended, so no member is touched
    // after the wait until the guard has been checked.
    const QPointer<EdsCalendarBackend> guard(this);
    const std::shared_ptr<Registry> answer = co_await connecting;
    if (!guard) {
        co_return false;
    }
    adopt(answer);
    co_return m_access == Access::fullAccess;
}

// May run more than once for the same answer, as the constructor and requestAccess() can wait on
// one future. The first call creates the service; a later one finds it, sees the access unchanged
// and emits nothing.
void EdsCalendarBackend::adopt(const std::shared_ptr<Registry> &answer)
{
    if (!m_service && answer && answer->registry) {
        m_service = std::make_shared<Service>(answer->registry);
        // Changes are announced once per burst, on the main thread.
        auto pending = std::make_shared<std::atomic_bool>(false);
        const QPointer<EdsCalendarBackend> self(this);
        m_service->setChangeHandler([self, pending] {
            // exchange() returns the previous value: of five signals in a row, the first queues a
            // call and the other four return here.
            if (pending->exchange(true)) {
                return;
            }
            QMetaObject::invokeMethod(self.data(), [self, pending] {
                // Cleared before the signal goes out, so a change that arrives while listeners are
                // reading queues another announcement.
                pending->store(false);
                if (self) {
                    Q_EMIT self->changed();
                }
            }, Qt::QueuedConnection);
        });
    }
    // A failed connection is reported as denied, and a later successful attempt replaces that with
    // full access.
    const Access access = m_service ? Access::fullAccess : Access::denied;
    if (access != m_access) {
        m_access = access;
        Q_EMIT changed();
    }
}

CalendarBackend::Access EdsCalendarBackend::access(Kind) const
{
    return m_access;
}

// Answers at once when the service exists; otherwise joins or starts a connection and waits for
// its outcome.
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
    return m_service ? m_service->events(start, end) : QList<CalendarEvent>();
}

QCoro::Task<QList<CalendarReminder>> EdsCalendarBackend::incompleteReminders()
{
    // This frame's reference keeps the service until the worker is done with it, and the
    // service is released here, on the main thread.
    const std::shared_ptr<Service> service = m_service;
    if (!service) {
        co_return {};
    }
    Service *reader = service.get();
    // The worker gets a bare pointer, so it can never hold the last reference and destroy the
    // service on its own thread.
    QFuture<QList<CalendarReminder>> fetching = QtConcurrent::run([reader] { return reader->incompleteReminders(); });
    co_return co_await fetching;
}

void EdsCalendarBackend::saveReminder(const CalendarReminder &reminder)
{
    if (!m_service) {
        throw DomainError(QStringLiteral("The desktop's calendar service is not available."));
    }
    m_service->saveReminder(reminder);
}
