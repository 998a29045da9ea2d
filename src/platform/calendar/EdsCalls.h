#pragma once

// The calendar service's calls as the backend makes them: error slots, calls awaited as futures,
// bounded waits and the expansion of recurring events. Main thread only, but for the error slot
// and the conversions of text and times, which the reading of task lists and the expansion of
// events use on threads of their own.

#include "model/common/BlockingPool.h"
#include "model/common/DomainError.h"
#include "platform/GObjectRef.h"
#include "platform/PlatformLog.h"
#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <thread>
#include <utility>

namespace EdsCalls {


using namespace std::chrono_literals;

// Connecting never waits for a remote calendar to come online: its cache answers meanwhile.
// (For libecal, -1 skips the wait; 0 would wait without end.)
inline constexpr guint32 skipConnectWait = guint32(-1);

// How long saving a reminder waits for the service before it gives up.
inline constexpr std::chrono::milliseconds saveBound = 10s;

inline const QString noAnswer = QStringLiteral("The calendar service did not answer. Try again in a moment.");

// The bus name of the service's source registry, which every calendar and task list comes from.
inline constexpr const char *registryName = "org.gnome.evolution.dataserver.Sources5";

// Tasks are named by their list and their UID; neither can hold a line break.
inline constexpr QChar identifierSeparator = QLatin1Char('\n');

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
    // The sentence for the user: a call given up (the wait ran out, the backend went) is one the
    // service did not answer; a missing object is `missing`; any other failure is `otherwise`,
    // the service's own words going to the log.
    QString message(const QString &missing, const QString &otherwise) const
    {
        if (!m_error || g_error_matches(m_error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            return noAnswer;
        }
        if (g_error_matches(m_error, E_CAL_CLIENT_ERROR, E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND)) {
            return missing;
        }
        qCWarning(lcCalendar) << "the calendar service refused:" << m_error->message;
        return otherwise;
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

// The work's result, worked out on a thread of Qt's shared pool: for work on what was read that
// waits for nothing.
template<typename Work>
auto onWorker(Work work) -> QFuture<decltype(work())>
{
    using Result = decltype(work());
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> future = promise->future();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

inline QString text(const char *value)
{
    return QString::fromUtf8(value);
}

inline QDateTime toDateTime(ICalTime *time)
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

inline bool hasSources(ESourceRegistry *registry)
{
    GList *list = e_source_registry_list_sources(registry, nullptr);
    const bool any = list != nullptr;
    g_list_free_full(list, g_object_unref);
    return any;
}

inline QList<GObjectRef<ESource>> enabledSources(ESourceRegistry *registry, const char *extension)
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
// once the service lets go of the collection, which ends the expansion's thread.
struct InstanceSink
{
    QList<CalendarEvent> events;
    QString calendarTitle;
    QColor calendarColor;
    QPromise<QList<CalendarEvent>> promise;
    bool *finished = nullptr;
};

inline gboolean collectInstance(ICalComponent *component, ICalTime *start, ICalTime *end, gpointer data,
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

inline void expansionDone(gpointer data)
{
    const std::unique_ptr<InstanceSink> sink(static_cast<InstanceSink *>(data));
    *sink->finished = true;
    sink->promise.addResult(std::move(sink->events));
    sink->promise.finish();
}

// Every occurrence in [start, end) of the client's events. The service reads the objects, and
// its library then expands their recurrences in the main context of the thread that asked,
// which for a hundred events repeating hourly is seconds of work: so the asking is done on a
// thread of its own, which runs a main context of its own until the expansion is done. The main
// thread never waits for it. Cancelling ends the service's call under way, and the expansion
// between two events, so the thread never holds up quitting for long, which waits for it as for
// other blocking work (BlockingPool).
inline QFuture<QList<CalendarEvent>> instances(const GObjectRef<ECalClient> &client, const QDateTime &start,
                                               const QDateTime &end, const QString &calendarTitle,
                                               const QColor &calendarColor,
                                               const GObjectRef<GCancellable> &cancellable)
{
    auto sink = std::make_unique<InstanceSink>();
    sink->calendarTitle = calendarTitle;
    sink->calendarColor = calendarColor;
    sink->promise.start();
    QFuture<QList<CalendarEvent>> future = sink->promise.future();
    const qint64 from = start.toSecsSinceEpoch();
    const qint64 to = end.toSecsSinceEpoch();
    // The service takes no window before 1970 and gives nothing for an empty one.
    if (from < 0 || to <= from) {
        sink->promise.finish();
        return future;
    }
    std::thread([client, cancellable, sink = sink.release(), from, to] {
        const BlockingPool::Worker working;
        GMainContext *context = g_main_context_new();
        g_main_context_push_thread_default(context);
        bool finished = false;
        sink->finished = &finished;
        // GLib lets go of the sink exactly once, when done, failed or cancelled, on this thread.
        e_cal_client_generate_instances(client.get(), time_t(from), time_t(to), cancellable.get(),
                                        &collectInstance, sink, &expansionDone);
        while (!finished) {
            g_main_context_iteration(context, TRUE);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }).detach();
    return future;
}


} // namespace EdsCalls
