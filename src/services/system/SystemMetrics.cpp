#include "services/system/SystemMetrics.h"

#include "platform/Clock.h"
#include "platform/system/ProcMachineLoad.h"

SystemMetrics::SystemMetrics(Clock &clock, std::unique_ptr<MachineLoad> load, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_load(load ? std::move(load) : std::make_unique<ProcMachineLoad>())
    , m_sampler(clock.monotonic())
{
}

SystemMetrics::~SystemMetrics() = default;

void SystemMetrics::setSnapshot(const MetricsSnapshot &snapshot)
{
    m_snapshot = snapshot;
    Q_EMIT changed();
}

void SystemMetrics::setCpuHistory(QList<double> history)
{
    m_cpuHistory = std::move(history);
    Q_EMIT changed();
}

void SystemMetrics::setRamHistory(QList<double> history)
{
    m_ramHistory = std::move(history);
    Q_EMIT changed();
}

void SystemMetrics::setNetworkHistory(QList<double> history)
{
    m_networkHistory = std::move(history);
    Q_EMIT changed();
}

void SystemMetrics::sample()
{
    // The countdown keeps running across pauses in sampling; it is never restarted.
    const bool slow = m_samplesUntilSlowRefresh <= 0;
    m_samplesUntilSlowRefresh = slow ? slowRefreshInterval : m_samplesUntilSlowRefresh - 1;

    m_snapshot = m_sampler.sample(slow, *m_load, m_clock.monotonic());
    append(m_cpuHistory, m_snapshot.cpu);
    append(m_ramHistory, m_snapshot.memory);
    append(m_networkHistory, m_snapshot.download);
    // One change for the whole reading, so each view draws once per sample.
    Q_EMIT changed();
}

void SystemMetrics::append(QList<double> &history, double value)
{
    // A history set from outside may be longer than the depth: keep its newest values.
    if (history.size() >= depth) {
        history.remove(0, history.size() - (depth - 1));
    }
    history.append(value);
}
