#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

// How quickly the main thread answers. From a thread of its own the monitor queues a tiny call
// on the main thread every interval and records how long it waited; at most one call is in
// flight, so a blocked main thread yields one long wait rather than a backlog. Create, start,
// stop and destroy it on the main thread.
class MainThreadMonitor
{
public:
    // The measurements, over instants in seconds of a monotonic clock.
    struct State
    {
        // When the call now in flight was queued.
        std::optional<double> pendingSince;
        // One per answered call, in answer order.
        std::vector<double> latencies;
        // The longest wait seen, answered or still pending.
        double maxStall = 0;

        // One probing step at `now`; true when a call is to be queued, false while one is in
        // flight (which only raises the stall).
        bool tick(double now);
        // The queued call runs at `now`; keeps at most `sampleLimit` latencies.
        void answer(double now, std::size_t sampleLimit);
        // "samples", "medianMs", "p95Ms", "p99Ms", "maxStallMs" and "framesMissed".
        QHash<QString, double> report() const;
    };

    explicit MainThreadMonitor(double interval = 0.05, std::size_t sampleLimit = 40000);
    ~MainThreadMonitor();
    MainThreadMonitor(const MainThreadMonitor &) = delete;
    MainThreadMonitor &operator=(const MainThreadMonitor &) = delete;

    // Starts probing; the monitor's thread exists from here until stop().
    void start();
    // No call is queued after this; one already queued still records its answer.
    void stop();
    // Starts a new measuring window without stopping.
    void reset();
    // Any thread.
    QHash<QString, double> report() const;

private:
    static double now();
    void tick();
    void answer();

    const double m_interval;
    const std::size_t m_sampleLimit;
    mutable std::mutex m_lock;
    State m_state;
    // Lives on the main thread; the queued calls die with it.
    QObject m_context;
    std::unique_ptr<QThread> m_thread;
};
