#include "services/routines/WeatherLocation.h"

#include "model/common/DomainError.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <coroutine>

using namespace std::chrono_literals;

namespace {

// A position is reused this long after it arrived.
constexpr auto cacheLifetime = 1800s;
// Each caller waits this long for a position.
constexpr auto waitLimit = 20s;

std::exception_ptr failureWith(const QString &sentence)
{
    return std::make_exception_ptr(DomainError(sentence));
}

QString disabledSentence()
{
    return QStringLiteral("Location Services are disabled. Choose a city or enable Location Services.");
}

QString stoppedSentence()
{
    return QStringLiteral("The location service stopped answering. Try again or choose a city.");
}

} // namespace

// One caller of coordinate() that waits for its result.
struct WeatherLocation::Waiter
{
    std::optional<Result> result;
    std::coroutine_handle<> handle;
    QMetaObject::Connection cancelled;
};

// What the caller awaits: ready once its result is in, resumed when the result comes later.
class WeatherLocation::Waiting
{
public:
    explicit Waiting(std::shared_ptr<Waiter> waiter)
        : m_waiter(std::move(waiter))
    {
    }

    bool await_ready() const noexcept { return m_waiter->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_waiter->handle = handle; }
    Result await_resume() { return std::move(*m_waiter->result); }

private:
    std::shared_ptr<Waiter> m_waiter;
};

// A caller's time-out; kept until it has run, or until this object goes, which cancels it.
// Elements of a list keep their place, so the work may point at its own entry.
struct WeatherLocation::TimeOut
{
    std::unique_ptr<ScheduledWork> work;
    bool done = false;
};

WeatherLocation::WeatherLocation(Clock &clock, std::unique_ptr<LocationSource> source, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_source(std::move(source))
{
    if (m_source) {
        connect(m_source.get(), &LocationSource::positionsUpdated, this, &WeatherLocation::positionsUpdated);
        connect(m_source.get(), &LocationSource::failed, this, &WeatherLocation::sourceFailed);
    }
}

WeatherLocation::~WeatherLocation()
{
    m_timeOuts.clear();
    if (m_source) {
        m_source->disconnect(this);
    }
    complete(std::make_exception_ptr(TaskCancelled()));
}

QCoro::Task<Coordinate> WeatherLocation::coordinate(std::shared_ptr<Cancellation> cancellation)
{
    if (!m_source) {
        throw DomainError(stoppedSentence());
    }
    const QPointer<WeatherLocation> guard(this);
    QCoro::Task<LocationSource::Availability> asking = m_source->availability();
    const LocationSource::Availability availability = co_await asking;
    if (!guard) {
        throw TaskCancelled();
    }
    if (availability == LocationSource::Availability::disabled) {
        throw DomainError(disabledSentence());
    }
    if (availability == LocationSource::Availability::unresponsive) {
        throw DomainError(stoppedSentence());
    }

    if (m_access == Access::granted && m_cached && m_clock.monotonic() - m_cachedAt < cacheLifetime) {
        co_return *m_cached;
    }

    if (cancellation && cancellation->isCancelled()) {
        throw TaskCancelled();
    }
    const QUuid id = QUuid::createUuid();
    auto waiter = std::make_shared<Waiter>();
    m_requests.insert(id, waiter);
    if (cancellation) {
        // Finished after the current event, as the one who cancels is still at work.
        waiter->cancelled = connect(cancellation.get(), &Cancellation::cancelled, this, [this, id] {
            QTimer::singleShot(0, this, [this, id] { finish(id, std::make_exception_ptr(TaskCancelled())); });
        });
    }

    // Time-outs that have run are let go; one still running (its caller asked again) stays.
    for (auto it = m_timeOuts.begin(); it != m_timeOuts.end();) {
        it = it->done ? m_timeOuts.erase(it) : std::next(it);
    }
    TimeOut *entry = &m_timeOuts.emplace_back();
    entry->work = m_clock.schedule(waitLimit, [this, id, entry] {
        timeOut(id);
        entry->done = true;
    });
    // Every caller asks again; whichever answer comes first answers every caller then waiting.
    m_source->requestUpdate();

    Waiting waiting(waiter);
    Result result = co_await waiting;
    if (auto *error = std::get_if<std::exception_ptr>(&result)) {
        std::rethrow_exception(*error);
    }
    co_return std::get<Coordinate>(result);
}

void WeatherLocation::complete(const Result &result)
{
    const QHash<QUuid, std::shared_ptr<Waiter>> waiting = std::exchange(m_requests, {});
    if (m_source) {
        m_source->stopUpdates();
    }
    for (const std::shared_ptr<Waiter> &waiter : waiting) {
        hand(*waiter, result);
    }
}

void WeatherLocation::finish(const QUuid &id, const Result &result)
{
    if (const std::shared_ptr<Waiter> waiter = m_requests.take(id)) {
        hand(*waiter, result);
    }
}

void WeatherLocation::hand(Waiter &waiter, const Result &result)
{
    disconnect(waiter.cancelled);
    waiter.result = result;
    // A caller that has not reached its wait yet finds the result there.
    if (const std::coroutine_handle<> handle = std::exchange(waiter.handle, {})) {
        handle.resume();
    }
}

void WeatherLocation::timeOut(const QUuid &id)
{
    finish(id, failureWith(QStringLiteral("Location timed out. Try again or choose a city.")));
    if (m_requests.isEmpty()) {
        m_source->stopUpdates();
    }
}

void WeatherLocation::positionsUpdated(const QList<LocationFix> &fixes)
{
    const std::optional<LocationFix> chosen = LocationFix::newestAcceptable(fixes, m_clock.now());
    if (!chosen || !chosen->hasValidCoordinate()) {
        return;
    }
    m_cached = chosen->coordinate;
    // A position ages from when it was taken, not from when it arrived; a timestamp ahead of
    // this clock counts as taken now, so it is never kept longer.
    const qint64 age = std::max<qint64>(0, chosen->timestamp.msecsTo(m_clock.now()));
    m_cachedAt = m_clock.monotonic() - std::chrono::milliseconds(age);
    m_access = Access::granted;
    complete(chosen->coordinate);
}

void WeatherLocation::sourceFailed(LocationSource::Failure kind)
{
    if (m_requests.isEmpty()) {
        m_source->stopUpdates();
        return;
    }
    if (kind == LocationSource::Failure::stopped) {
        complete(failureWith(stoppedSentence()));
        return;
    }
    const bool revoked = m_access == Access::granted;
    m_access = Access::denied;
    if (revoked) {
        // Access taken back while callers waited: the place known from before goes too.
        m_cached.reset();
        complete(failureWith(QStringLiteral("Location access was not granted.")));
        return;
    }
    complete(failureWith(
        QStringLiteral("Location access was not granted. Choose a city or enable access in Privacy settings.")));
}
