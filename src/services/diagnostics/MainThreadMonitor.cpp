/*
 * Measures how long a queued call waits until the main thread runs it. A timer on a worker thread
 * calls tick(), which stamps the pending probe and posts answer(); that turns the stamp into a
 * latency and clears it, which allows the next probe. Both threads share m_state under m_lock,
 * while the State methods take the time as an argument and do no locking themselves.
 */
#include "services/diagnostics/MainThreadMonitor.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr double frameSeconds = 1.0 / 60.0;

// Takes an ascending list in seconds and picks one element, without interpolating. With 4
// latencies, p = 0.5 gives index 2, the upper of the middle pair, and 0.99 gives floor(3.96) = 3.
// The clamp keeps p = 1 inside the list.
double percentileMs(const std::vector<double> &sorted, double p)
{
    if (sorted.empty()) {
        return 0;
    }
    const auto last = double(sorted.size() - 1);
    const double index = std::clamp(std::floor(p * double(sorted.size())), 0.0, last);
    return sorted[std::size_t(index)] * 1000;
}

} // namespace

bool MainThreadMonitor::State::tick(double now)
{
    if (pendingSince) {
        // Makes a block visible before it ends: a probe queued at 10.00 and still unanswered at
        // 10.25 raises maxStall to at least 0.25.
        maxStall = std::max(maxStall, now - *pendingSince);
        return false;
    }
    pendingSince = now;
    return true;
}

void MainThreadMonitor::State::answer(double now, std::size_t sampleLimit)
{
    // A reset may clear the stamp while a call is queued; a call that finds none records nothing.
    if (!pendingSince) {
        return;
    }
    const double latency = now - *pendingSince;
    maxStall = std::max(maxStall, latency);
    // Past the limit the percentiles keep describing the earliest answers, while maxStall above
    // still follows new ones.
    if (latencies.size() < sampleLimit) {
        latencies.push_back(latency);
    }
    pendingSince.reset();
}

QHash<QString, double> MainThreadMonitor::State::report() const
{
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    // A late answer counts once however many frames it spanned: a 100 ms wait adds 1.
    const auto missed = std::count_if(sorted.begin(), sorted.end(), [](double l) { return l > frameSeconds; });
    return {
        { QStringLiteral("samples"), double(sorted.size()) },
        { QStringLiteral("medianMs"), percentileMs(sorted, 0.5) },
        { QStringLiteral("p95Ms"), percentileMs(sorted, 0.95) },
        { QStringLiteral("p99Ms"), percentileMs(sorted, 0.99) },
        { QStringLiteral("maxStallMs"), maxStall * 1000 },
        { QStringLiteral("framesMissed"), double(missed) },
    };
}

MainThreadMonitor::MainThreadMonitor(double interval, std::size_t sampleLimit)
    : m_interval(interval)
    , m_sampleLimit(sampleLimit)
{
}

MainThreadMonitor::~MainThreadMonitor()
{
    // Joins the thread while m_lock and m_state still exist, since a running tick uses both.
    stop();
}

double MainThreadMonitor::now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void MainThreadMonitor::start()
{
    if (m_thread) {
        return;
    }
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("com.brackenfold.Halvorn.mainThreadMonitor"));
    auto *timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::chrono::milliseconds(std::lround(m_interval * 1000)));
    // An object with a parent cannot change threads, so the timer has none; it starts and fires on
    // the worker.
    timer->moveToThread(m_thread.get());
    QObject::connect(timer, &QTimer::timeout, timer, [this] { tick(); });
    QObject::connect(m_thread.get(), &QThread::started, timer, qOverload<>(&QTimer::start));
    // Qt still carries out deferred deletions as a thread finishes, so the timer is freed before
    // wait() returns.
    QObject::connect(m_thread.get(), &QThread::finished, timer, &QObject::deleteLater);
    m_thread->start();
}

void MainThreadMonitor::stop()
{
    if (!m_thread) {
        return;
    }
    // A tick is a clock read and a locked assignment, so the wait is short.
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
}

void MainThreadMonitor::reset()
{
    const std::lock_guard guard(m_lock);
    m_state = State {};
}

QHash<QString, double> MainThreadMonitor::report() const
{
    State copy;
    {
        const std::lock_guard guard(m_lock);
        // Only what the report needs is copied, and the sort runs outside the lock so that it
        // holds up neither thread.
        copy.latencies = m_state.latencies;
        copy.maxStall = m_state.maxStall;
    }
    return copy.report();
}

void MainThreadMonitor::tick()
{
    const double at = now();
    bool queue = false;
    {
        const std::lock_guard guard(m_lock);
        queue = m_state.tick(at);
    }
    if (queue) {
        QMetaObject::invokeMethod(&m_context, [this] { answer(); }, Qt::QueuedConnection);
    }
}

void MainThreadMonitor::answer()
{
    const double at = now();
    const std::lock_guard guard(m_lock);
    m_state.answer(at, m_sampleLimit);
}
