/*
 * Routes each remote widget to the reader that can answer it and gives readers one way to send a
 * JSON request. metric() picks the reader by route; weather() turns a city into a coordinate, from
 * the geocode cache when it can, and hands over to forecast(). Both weather steps send through
 * json(), which runs one ServiceCall and checks for cancellation before and after it. Readers that
 * walk local folders run on a separate thread pool, and their result or exception comes back
 * through a future.
 */
#include "services/connection/RemoteAPI.h"

#include "model/common/BlockingPool.h"
#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ConnectedService.h"
#include "services/connection/GenericEndpoint.h"
#include "services/connection/GeocodeCache.h"
#include "services/connection/PerThread.h"
#include "services/connection/ProviderData.h"
#include "services/connection/ServiceCall.h"
#include "services/connection/WeatherReport.h"
#include "services/direct/DirectProvider.h"
#include "services/usage/AIProvider.h"
#include "services/usage/ClaudeActivity.h"
#include "services/usage/CodexRPCRead.h"
#include "services/usage/GeminiHistory.h"

#include <QNetworkAccessManager>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>
#include <cmath>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace RemoteAPI {

namespace {

// Reads the user's own files in a task of its own: the thread that carries every HTTPS widget
// never waits on a walk of a folder, and a folder on a hung mount holds none of the shared pool's
// threads. What the reader throws is thrown to the caller unchanged.
QCoro::Task<RemoteValue> localReading(std::function<RemoteValue()> read)
{
    // Made at the first call and kept from then on, so the Claude and Gemini readings share one
    // pool.
    static QThreadPool &readings = BlockingPool::make(2);
    // Shared because QPromise can only be moved, while the pool stores its task as a copyable
    // function.
    auto promise = std::make_shared<QPromise<RemoteValue>>();
    QFuture<RemoteValue> outcome = promise->future();
    promise->start();
    readings.start([promise, read = std::move(read)] {
        try {
            promise->addResult(read());
        } catch (...) {
            // An exception must not leave a pool task, as that would end the process. Stored here,
            // it is thrown again where the future is awaited.
            promise->setException(std::current_exception());
        }
        // Reached after a value and after an exception alike; without it the awaiting coroutine
        // would never resume.
        promise->finish();
    });
    co_return co_await outcome;
}

} // namespace

QNetworkAccessManager &session()
{
    // One manager per thread, because a QNetworkAccessManager may be used only from the thread it
    // belongs to. The QPointer turns null when the manager is destroyed, so no dangling pointer is
    // kept.
    thread_local QPointer<QNetworkAccessManager> kept;
    return PerThread::object(kept, [] {
        auto *manager = new QNetworkAccessManager;
        // A redirect comes back as its own 3xx status, which ServiceCall treats as a failed one,
        // so the token is not carried on to another address.
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return manager;
    });
}

QCoro::Task<QJsonValue> json(QUrl url, std::optional<QString> token, std::optional<QJsonObject> body,
                             bool bearer, QMap<QString, QString> headers,
                             std::shared_ptr<Cancellation> cancellation, std::chrono::milliseconds limit)
{
    // Checked ahead of the counter, so work given up before this point is neither sent nor counted
    // as a request.
    stopIfCancelled(cancellation);
    ProbeCounters::bump(Probe::networkRequest);
    const ServiceRequest request = HTTPContract::request(url, token, body, bearer, headers);
    // The coroutine frame owns the call, so destroying the frame aborts a reply in flight. The
    // frame also holds the shared cancellation, which keeps the raw pointer passed here valid.
    const auto call = std::make_unique<ServiceCall>(request, Clock::system(), cancellation.get(), limit);
    // A call that has already finished has emitted its signal, and waiting for it then would never
    // end.
    if (!call->isFinished()) {
        auto finished = qCoro(call.get(), &ServiceCall::finished);
        co_await finished;
    }
    // Given-up work drops whatever came back, its failure included.
    stopIfCancelled(cancellation);
    // Throws the stored failure if the call ended with one.
    co_return call->result();
}

void stopIfCancelled(const std::shared_ptr<Cancellation> &cancellation)
{
    if (cancellation) {
        cancellation->check();
    }
}

QCoro::Task<RemoteValue> metric(DockWidget widget, ServiceContext context)
{
    const MetricRoute route = metricRoute(widget);
    // A reader supplied in the context takes over every route except the generic endpoint, which
    // goes to its built-in reader regardless.
    if (route != MetricRoute::genericEndpoint && context.reader) {
        QCoro::Task<RemoteValue> reading = context.reader(route, widget);
        co_return co_await reading;
    }
    switch (route) {
    case MetricRoute::aiUsage: {
        UsageContext usage;
        usage.keychain = context.keychain;
        usage.cancellation = context.cancellation;
        QCoro::Task<RemoteValue> reading = AIProvider::match(widget.kind)->fetch(widget, usage);
        co_return co_await reading;
    }
    case MetricRoute::codexLocal: {
        QCoro::Task<RemoteValue> reading
            = CodexRPCRead::read(widget.options.value(WidgetOption::codexExecutable), context.cancellation);
        co_return co_await reading;
    }
    case MetricRoute::directProvider: {
        DirectContext direct;
        direct.keychain = context.keychain;
        direct.cancellation = context.cancellation;
        QCoro::Task<RemoteValue> reading = DirectProvider::match(widget.kind)->fetch(widget, direct);
        co_return co_await reading;
    }
    case MetricRoute::connectedService: {
        QCoro::Task<RemoteValue> reading
            = ConnectedService::match(widget.kind)->fetch(widget, std::move(context));
        // The context may be moved because nothing after this uses it.
        co_return co_await reading;
    }
    case MetricRoute::genericEndpoint: {
        QCoro::Task<RemoteValue> reading
            = GenericEndpoint::read(widget, context.keychain, context.cancellation);
        co_return co_await reading;
    }
    case MetricRoute::claudeActivity: {
        const QString folder = widget.options.value(WidgetOption::historyDirectory);
        QCoro::Task<RemoteValue> reading = localReading(
            [folder] { return ClaudeActivity::read(folder, QDateTime::currentDateTimeUtc()); });
        co_return co_await reading;
    }
    case MetricRoute::geminiHistory: {
        // The lambda holds its own share of the cancellation, so the raw pointer stays valid on
        // the pool thread even if this coroutine is destroyed first.
        QCoro::Task<RemoteValue> reading = localReading([widget, cancellation = context.cancellation] {
            return GeminiHistory::fetch(widget, cancellation.get());
        });
        co_return co_await reading;
    }
    }
    // Each case above returns, so a route added to the enum needs its own case; arriving here is
    // undefined behaviour.
    Q_UNREACHABLE();
}

QCoro::Task<RemoteValue> weather(QString city, bool fahrenheit, ServiceContext context)
{
    const QString name = ProviderData::trimmedBlanks(city);
    if (name.isEmpty()) {
        throw DomainError::invalid(QStringLiteral("Choose a city."));
    }
    GeocodeCache &cache = context.geocodeCache ? *context.geocodeCache : GeocodeCache::shared();
    // Looked up by the trimmed name, so " Berlin " and "Berlin" share one entry. A hit skips the
    // geocoding request and leaves only the forecast request.
    std::optional<GeocodeCache::Place> place = cache.place(name);
    if (!place) {
        QUrl url(context.hosts.geocoding);
        url.setPath(QStringLiteral("/v1/search"));
        url.setQuery(WeatherReport::geocodingQuery(name), QUrl::StrictMode);
        QCoro::Task<QJsonValue> call
            = json(url, std::nullopt, std::nullopt, true, {}, context.cancellation, context.requestLimit);
        const QJsonValue answer = co_await call;
        place = WeatherReport::place(answer, name);
        // Stored only once the answer has been read as a place: a failed request or an unusable
        // answer throws before this, and the next call asks again.
        cache.store(name, *place);
    }
    // Moves the context, so this must stay after the last use of the cache reference and of the
    // hosts.
    QCoro::Task<RemoteValue> reading
        = forecast(place->latitude, place->longitude, place->name, fahrenheit, std::move(context));
    co_return co_await reading;
}

QCoro::Task<RemoteValue> forecast(double latitude, double longitude, QString city, bool fahrenheit,
                                  ServiceContext context)
{
    // The bounds are inclusive: latitude 90 and longitude -180 pass, while 90.1 or NaN is refused
    // before a request is sent.
    const bool valid = std::isfinite(latitude) && std::abs(latitude) <= 90 && std::isfinite(longitude)
        && std::abs(longitude) <= 180;
    if (!valid) {
        throw DomainError::invalid(QStringLiteral("Invalid weather location."));
    }
    QUrl url(context.hosts.forecast);
    url.setPath(QStringLiteral("/v1/forecast"));
    url.setQuery(WeatherReport::forecastQuery(latitude, longitude, fahrenheit), QUrl::StrictMode);
    QCoro::Task<QJsonValue> call
        = json(url, std::nullopt, std::nullopt, true, {}, context.cancellation, context.requestLimit);
    const QJsonValue answer = co_await call;
    // The clock is read after the wait, so the report is built for the moment the answer arrived,
    // not for when it was asked for.
    co_return WeatherReport::value(answer, city, Clock::system().now());
}

} // namespace RemoteAPI
