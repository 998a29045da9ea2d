#include "store/RemoteRefresh.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"
#include "services/connection/RemoteAPI.h"
#include "services/connection/ServiceHTTPError.h"
#include "services/connection/ServiceThread.h"
#include "services/routines/WeatherLocation.h"
#include "services/usage/PerplexityUsage.h"

#include <QPointer>
#include <chrono>

using namespace std::chrono_literals;

// A refresh job's handle: cancelling marks it, and the job checks the mark when its loader
// answers and then drops the answer; a reader that takes the cancellation stops sending requests,
// also on the service thread.
struct RemoteRefresh::Job
{
    bool cancelled = false;
    std::shared_ptr<Cancellation> cancellation = std::make_shared<Cancellation>();

    void cancel()
    {
        cancelled = true;
        cancellation->cancel();
    }
};

namespace {

constexpr auto defaultRetryDelay = 300s;
// Jobs started in one pass of the event loop: each costs the main thread a little, and a
// hundred at once would hold it for milliseconds.
constexpr int startsPerPass = 10;

const QString fallbackSymbol = QStringLiteral("cloud.sun.fill");

// Raised inside a job that stops because it was cancelled; it publishes nothing.
struct JobCancelled
{ };

bool showsRemoteData(const DockWidget &widget)
{
    const QString family = Catalog::find(widget.kind).family;
    if (family != WidgetFamily::weather && family != WidgetFamily::integration
        && widget.kind != QLatin1String("todayClock")) {
        return false;
    }
    const auto option = [&widget](QLatin1StringView key) { return widget.options.value(key); };
    const QString mode = option(WidgetOption::connectionMode);
    return !option(WidgetOption::city).isEmpty()
        || option(WidgetOption::weatherLocation) == QLatin1String("current")
        || !option(WidgetOption::endpoint).isEmpty() || mode == ConnectionMode::codexLocal
        || mode == ConnectionMode::perplexitySession || mode == ConnectionMode::geminiHistory
        || mode == ConnectionMode::claudeActivity;
}

} // namespace

RemoteRefresh::RemoteRefresh(Clock &clock, RemoteLoaders loaders, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_loaders(std::move(loaders))
{
    m_starter.setSingleShot(true);
    m_starter.setInterval(0);
    connect(&m_starter, &QTimer::timeout, this, &RemoteRefresh::startWaiting);
}

RemoteRefresh::~RemoteRefresh()
{
    cancelAll();
}

std::optional<QDateTime> RemoteRefresh::retryAt(const QUuid &widget) const
{
    const auto found = m_retryAt.constFind(widget);
    return found == m_retryAt.constEnd() ? std::nullopt : std::optional<QDateTime>(found->at);
}

void RemoteRefresh::refresh(const DockWidget &widget, bool fahrenheit)
{
    const QUuid id = widget.id;
    if (const auto retry = m_retryAt.constFind(id);
        retry != m_retryAt.constEnd() && retry->due > m_clock.monotonic()) {
        return;
    }
    if (const auto job = m_jobs.value(id)) {
        job->cancel();
    }
    const QUuid generation = QUuid::createUuid();
    m_generations.insert(id, generation);

    // Only the figure text outlives the refresh: the old rows, series, quotas and forecast would
    // pass for the service's current answer.
    RemoteValue placeholder;
    placeholder.value = m_values.contains(id) ? m_values.value(id).value : std::nullopt;
    placeholder.subtitle = QStringLiteral("Updating…");
    placeholder.loading = true;
    placeholder.symbol = fallbackSymbol;
    placeholder.updated = m_clock.now();
    publish(id, std::move(placeholder));

    const auto job = std::make_shared<Job>();
    m_jobs.insert(id, job);
    // Started once the current main-thread work (the rest of refreshAll) is done.
    m_waiting.append({ widget, generation, fahrenheit, job });
    m_starter.start();
}

void RemoteRefresh::startWaiting()
{
    const QList<Start> starting = m_waiting.mid(0, startsPerPass);
    m_waiting.remove(0, starting.size());
    if (!m_waiting.isEmpty()) {
        m_starter.start();
    }
    for (const Start &start : starting) {
        if (!start.job->cancelled) {
            run(start.widget, start.generation, start.fahrenheit, start.job);
        }
    }
}

void RemoteRefresh::refreshAll(const QList<DockWidget> &widgets, bool fahrenheit)
{
    for (const DockWidget &widget : widgets) {
        if (showsRemoteData(widget)) {
            refresh(widget, fahrenheit);
        }
    }
}

void RemoteRefresh::reset(const QUuid &widget)
{
    if (const auto job = m_jobs.value(widget)) {
        job->cancel();
    }
    m_generations.remove(widget);
    m_retryAt.remove(widget);
}

void RemoteRefresh::forget(const QUuid &widget)
{
    reset(widget);
    if (m_values.remove(widget) > 0) {
        Q_EMIT remoteChanged(widget);
    }
}

void RemoteRefresh::clear()
{
    cancelAll();
    const QList<QUuid> shown = m_values.keys();
    m_values.clear();
    for (const QUuid &widget : shown) {
        Q_EMIT remoteChanged(widget);
    }
}

void RemoteRefresh::cancelAll()
{
    for (const std::shared_ptr<Job> &job : std::as_const(m_jobs)) {
        job->cancel();
    }
}

WeatherLocation &RemoteRefresh::weatherLocation()
{
    if (!m_weatherLocation) {
        // The location module is loaded here, with the first widget that needs it.
        m_weatherLocation = std::make_unique<WeatherLocation>(m_clock, LocationSource::desktop());
    }
    return *m_weatherLocation;
}

ServiceThread &RemoteRefresh::serviceThread()
{
    if (!m_serviceThread) {
        m_serviceThread = std::make_unique<ServiceThread>();
    }
    return *m_serviceThread;
}

PerplexityUsage &RemoteRefresh::perplexity()
{
    if (!m_perplexity) {
        PerplexityUsage::Setup setup;
        setup.helper = PerplexityUsage::helperBesideProgram();
        setup.profileFolder = m_webProfileFolder;
        m_perplexity = std::make_unique<PerplexityUsage>(m_clock, setup);
    }
    return *m_perplexity;
}

void RemoteRefresh::publish(const QUuid &widget, RemoteValue value)
{
    m_values.insert(widget, std::move(value));
    Q_EMIT remoteChanged(widget);
}

QCoro::Task<> RemoteRefresh::run(DockWidget widget, QUuid generation, bool fahrenheit,
                                 std::shared_ptr<Job> job)
{
    const QPointer<RemoteRefresh> guard(this);
    std::optional<RemoteValue> value;
    QString failure;
    std::optional<QDateTime> retry;
    bool rateLimited = false;
    try {
        QCoro::Task<RemoteValue> loading = load(widget, fahrenheit, job);
        value = co_await loading;
    } catch (const JobCancelled &) {
        co_return;
    } catch (const TaskCancelled &) {
        // A token refresh overtaken by a new sign-in: the next refresh reads the new tokens.
        co_return;
    } catch (const ServiceHTTPError &error) {
        failure = error.message();
        rateLimited = error.status() == 429;
        retry = error.retryAt();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }

    if (!guard || job->cancelled || guard->m_generations.value(widget.id) != generation) {
        co_return;
    }
    const QUuid id = widget.id;
    if (value) {
        m_retryAt.remove(id);
        publish(id, std::move(*value));
        co_return;
    }
    const QDateTime current = m_clock.now();
    if (rateLimited) {
        const QDateTime at = retry.value_or(current.addSecs(defaultRetryDelay.count()));
        // The instant becomes a wait from now: a Retry-After of N seconds is N seconds, whatever
        // the wall clock does meanwhile.
        const std::chrono::milliseconds wait(std::max<qint64>(0, current.msecsTo(at)));
        m_retryAt.insert(id, Retry { at, m_clock.monotonic() + wait });
    }
    RemoteValue failed;
    failed.value = m_values.contains(id) ? m_values.value(id).value : std::nullopt;
    failed.subtitle = failure;
    failed.failed = true;
    failed.symbol = fallbackSymbol;
    failed.updated = current;
    publish(id, std::move(failed));
}

QCoro::Task<RemoteValue> RemoteRefresh::load(DockWidget widget, bool fahrenheit, std::shared_ptr<Job> job)
{
    // Each task is held in a named variable while it is awaited: GCC 12 may end the life of a
    // temporary task of a conditional expression too early.
    const RemoteLoaders &loaders = m_loaders;
    const auto option = [&widget](QLatin1StringView key) { return widget.options.value(key); };

    if (widget.kind == QLatin1String("perplexityUsage")
        && option(WidgetOption::connectionMode) == ConnectionMode::perplexitySession) {
        QCoro::Task<RemoteValue> reading
            = loaders.perplexity ? loaders.perplexity() : perplexity().read(job->cancellation);
        co_return co_await reading;
    }

    if (Catalog::find(widget.kind).family == WidgetFamily::weather
        || widget.kind == QLatin1String("todayClock")) {
        if (option(WidgetOption::weatherLocation) == QLatin1String("current")) {
            const QPointer<RemoteRefresh> guard(this);
            QCoro::Task<Coordinate> locating
                = loaders.coordinate ? loaders.coordinate() : weatherLocation().coordinate(job->cancellation);
            const Coordinate here = co_await locating;
            if (!guard || job->cancelled) {
                throw JobCancelled {};
            }
            const QString city = QStringLiteral("Current location");
            QCoro::Task<RemoteValue> forecast = loaders.forecast
                ? loaders.forecast(here.latitude, here.longitude, city, fahrenheit)
                : serviceThread().run([here, city, fahrenheit] {
                      return RemoteAPI::forecast(here.latitude, here.longitude, city, fahrenheit);
                  });
            co_return co_await forecast;
        }
        const QString city = option(WidgetOption::city);
        QCoro::Task<RemoteValue> weather = loaders.weather
            ? loaders.weather(city, fahrenheit)
            : serviceThread().run([city, fahrenheit] { return RemoteAPI::weather(city, fahrenheit); });
        co_return co_await weather;
    }

    ServiceContext services;
    services.keychain = m_keychain;
    // A paged reading stops at its next page once this job is cancelled or superseded.
    services.cancellation = job->cancellation;
    QCoro::Task<RemoteValue> metric = loaders.metric
        ? loaders.metric(widget)
        : serviceThread().run([widget, services] { return RemoteAPI::metric(widget, services); });
    co_return co_await metric;
}
