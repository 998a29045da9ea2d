/*
 * Loads the remote values that widgets show, with one uncancelled job per widget id. refresh
 * cancels the earlier job, publishes a loading placeholder and starts the coroutine runRefresh,
 * which awaits loadRemote and then publishes the value or the failure. m_jobs, m_remoteGeneration
 * and m_remoteRetryAt, keyed by widget id, decide whether a load may start and whether its answer
 * still counts.
 */
#include "model/Catalog.h"
#include "platform/Clock.h"
#include "routines/WeatherLocation.h"
#include "services/connection/RemoteAPI.h"
#include "services/connection/ServiceHTTPError.h"
#include "store/AppStore.h"
#include "usage/PerplexityUsage.h"

#include <QPointer>
#include <chrono>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

// A refresh job's handle: cancelling only marks it; the job checks the mark when its loader
// answers and then drops the answer.
struct AppStore::Job
{
    bool cancelled = false;
};

namespace {

constexpr auto defaultRetryDelay = 300s;

const QString fallbackSymbol = QStringLiteral("cloud.sun.fill");

// Raised inside a job that stops because it was cancelled; it publishes nothing.
struct JobCancelled
{ };

bool isOneOf(const QString &value, std::initializer_list<const char *> options)
{
    return std::any_of(options.begin(), options.end(),
                       [&value](const char *o) { return value == QLatin1String(o); });
}

// Needs both a fitting kind and a setting that names a source. A todayClock with a city passes,
// while one with none of these options is skipped and never shows a loading state from refreshAll.
bool showsRemoteData(const DockWidget &widget)
{
    const QString family = Catalog::find(widget.kind).family;
    if (family != QLatin1String("weather") && family != QLatin1String("integration")
        && widget.kind != QLatin1String("todayClock")) {
        return false;
    }
    const auto option = [&widget](const char *key) { return widget.options.value(QLatin1String(key)); };
    return !option("city").isEmpty() || option("weatherLocation") == QLatin1String("current")
        || !option("endpoint").isEmpty()
        || isOneOf(option("connectionMode"),
                   { "codexLocal", "perplexitySession", "geminiHistory", "claudeActivity" });
}

} // namespace

void AppStore::refresh(const DockWidget &widget)
{
    const QUuid id = widget.id;
    const QDateTime current = m_clock.now();
    // While the stored retry time lies ahead nothing changes: no placeholder is published and a
    // running job goes on. The test is strict, so at the exact retry time the load starts.
    if (const auto retry = m_remoteRetryAt.constFind(id);
        retry != m_remoteRetryAt.constEnd() && *retry > current) {
        return;
    }
    if (const auto job = m_jobs.value(id)) {
        job->cancelled = true;
    }
    const QUuid generation = QUuid::createUuid();
    // runRefresh compares its own copy of this id before it publishes. After resetRemoteState the
    // lookup gives a null id, which matches no job.
    m_remoteGeneration.insert(id, generation);

    RemoteValue placeholder;
    // The last value is carried over, so the tile is not blanked while the new one loads.
    placeholder.value = m_remote.contains(id) ? m_remote.value(id).value : std::nullopt;
    placeholder.subtitle = QStringLiteral("Updating…");
    placeholder.loading = true;
    placeholder.symbol = fallbackSymbol;
    placeholder.updated = current;
    publishRemote(id, std::move(placeholder));

    const bool fahrenheit = m_config.weatherUsesFahrenheit();
    auto job = std::make_shared<Job>();
    // Stored before the coroutine starts, so that a later refresh or reset can find the job and
    // mark it.
    m_jobs.insert(id, job);
    runRefresh(widget, generation, fahrenheit, job);
}

void AppStore::refreshAll()
{
    if (m_config.profiles.isEmpty()) {
        return;
    }
    // A copy, because refresh emits remoteChanged, and a slot that changes the configuration must
    // not disturb this loop.
    const QList<DockWidget> widgets = m_config.profiles.at(m_config.activeIndex()).widgets;
    for (const DockWidget &widget : widgets) {
        if (showsRemoteData(widget)) {
            refresh(widget);
        }
    }
}

std::optional<QDateTime> AppStore::retryAt(const QUuid &widget) const
{
    const auto found = m_remoteRetryAt.constFind(widget);
    return found == m_remoteRetryAt.constEnd() ? std::nullopt : std::optional<QDateTime>(*found);
}

// Voids a running load and ends a rate-limit wait, so the next refresh can start at once. The
// published value in m_remote is left to the caller.
void AppStore::resetRemoteState(const QUuid &widget)
{
    if (const auto job = m_jobs.value(widget)) {
        job->cancelled = true;
    }
    m_remoteGeneration.remove(widget);
    m_remoteRetryAt.remove(widget);
}

void AppStore::cancelJobs()
{
    // The coroutines are not stopped here; each one ends itself at its next check of the mark.
    for (const std::shared_ptr<Job> &job : std::as_const(m_jobs)) {
        job->cancelled = true;
    }
}

void AppStore::publishRemote(const QUuid &widget, RemoteValue value)
{
    m_remote.insert(widget, std::move(value));
    Q_EMIT remoteChanged(widget);
}

// The widget, id and job are taken by value because the coroutine goes on after refresh has
// returned, when references to the caller's objects could dangle.
QCoro::Task<> AppStore::runRefresh(DockWidget widget, QUuid generation, bool fahrenheit,
                                   std::shared_ptr<Job> job)
{
    const QPointer<AppStore> guard(this);
    // Start only once the current main-thread work (the rest of refreshAll) is done.
    co_await QCoro::sleepFor(0ms);
    if (!guard || job->cancelled) {
        co_return;
    }

    std::optional<RemoteValue> value;
    QString failure;
    std::optional<QDateTime> retry;
    bool rateLimited = false;
    try {
        QCoro::Task<RemoteValue> loading = loadRemote(widget, fahrenheit, job);
        value = co_await loading;
    } catch (const JobCancelled &) {
        co_return;
    } catch (const ServiceHTTPError &error) {
        failure = error.message();
        rateLimited = error.status() == 429;
        // This time is used only when the status was 429.
        retry = error.retryAt();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }

    // Checked again because the store may have gone, or a newer load begun, during the wait. The
    // guard comes first so that no member of a destroyed store is read.
    if (!guard || job->cancelled || guard->m_remoteGeneration.value(widget.id) != generation) {
        co_return;
    }
    const QUuid id = widget.id;
    if (value) {
        m_remoteRetryAt.remove(id);
        publishRemote(id, std::move(*value));
        co_return;
    }
    const QDateTime current = m_clock.now();
    if (rateLimited) {
        // Without a time from the service the wait is 300 seconds, so a refusal at 12:00:00 blocks
        // loads until 12:05:00. Other failures set no wait.
        m_remoteRetryAt.insert(id, retry.value_or(current.addSecs(defaultRetryDelay.count())));
    }
    RemoteValue failed;
    // A failure keeps the last good value and puts the error text in the subtitle.
    failed.value = m_remote.contains(id) ? m_remote.value(id).value : std::nullopt;
    failed.subtitle = failure;
    failed.failed = true;
    failed.symbol = fallbackSymbol;
    failed.updated = current;
    publishRemote(id, std::move(failed));
}

// Picks the source from the widget's kind and options: Perplexity session first, then weather,
// then the general metric. A loader set in the environment takes the place of the built-in call.
// Errors are not handled here but reach runRefresh through the await.
QCoro::Task<RemoteValue> AppStore::loadRemote(DockWidget widget, bool fahrenheit, std::shared_ptr<Job> job)
{
    // Each task is held in a named variable while it is awaited: GCC 12 may end the life of a
    // temporary task of a conditional expression too early.
    const RemoteLoaders &loaders = m_environment.loaders;
    const auto option = [&widget](const char *key) { return widget.options.value(QLatin1String(key)); };

    if (widget.kind == QLatin1String("perplexityUsage")
        && option("connectionMode") == QLatin1String("perplexitySession")) {
        QCoro::Task<RemoteValue> reading = loaders.perplexity ? loaders.perplexity() : perplexity().read();
        co_return co_await reading;
    }

    if (Catalog::find(widget.kind).family == QLatin1String("weather")
        || widget.kind == QLatin1String("todayClock")) {
        if (option("weatherLocation") == QLatin1String("current")) {
            const QPointer<AppStore> guard(this);
            QCoro::Task<Coordinate> locating
                = loaders.coordinate ? loaders.coordinate() : weatherLocation().coordinate();
            const Coordinate here = co_await locating;
            // Locating may take long, and loaders is a reference into the store, so the guard is
            // checked before it is used again. The exception ends runRefresh without publishing
            // anything.
            if (!guard || job->cancelled) {
                throw JobCancelled {};
            }
            const QString city = QStringLiteral("Current location");
            QCoro::Task<RemoteValue> forecast = loaders.forecast
                ? loaders.forecast(here.latitude, here.longitude, city, fahrenheit)
                : RemoteAPI::forecast(here.latitude, here.longitude, city, fahrenheit);
            co_return co_await forecast;
        }
        const QString city = option("city");
        QCoro::Task<RemoteValue> weather
            = loaders.weather ? loaders.weather(city, fahrenheit) : RemoteAPI::weather(city, fahrenheit);
        co_return co_await weather;
    }

    QCoro::Task<RemoteValue> metric = loaders.metric ? loaders.metric(widget) : RemoteAPI::metric(widget);
    co_return co_await metric;
}
