#include "services/system/SystemMetrics.h"

#include "platform/Clock.h"
#include "platform/system/ProcMachineLoad.h"

SystemMetrics::SystemMetrics(Clock &clock, std::unique_ptr<MachineLoad> load, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_load(load ? std::move(load) : std::make_unique<ProcMachineLoad>())
    , m_sampler(clock.now())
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

void SystemMetrics::setShownKinds(const QSet<QString> &kinds)
{
    m_shown = MetricReadings::drawnBy(kinds);
}

void SystemMetrics::showEverythingTo(QObject *viewer)
{
    m_viewers.append(viewer);
    connect(viewer, &QObject::destroyed, this, &SystemMetrics::forgetViewer);
}

void SystemMetrics::forgetViewer(QObject *viewer)
{
    m_viewers.removeAll(viewer);
}

MetricReadings SystemMetrics::readings() const
{
    // The first sample takes everything, so that a view shown later has figures to begin with.
    return m_viewers.isEmpty() && m_sampled ? m_shown : MetricReadings {};
}

void SystemMetrics::sample()
{
    // The countdown keeps running across pauses in sampling; it is never restarted.
    const bool slow = m_samplesUntilSlowRefresh <= 0;
    m_samplesUntilSlowRefresh = slow ? slowRefreshInterval : m_samplesUntilSlowRefresh - 1;

    const MetricReadings taken = readings();
    m_snapshot = m_sampler.sample(slow, *m_load, m_clock.now(), taken);
    m_sampled = true;
    if (taken.cpu) {
        append(m_cpuHistory, m_snapshot.cpu);
    }
    if (taken.memory) {
        append(m_ramHistory, m_snapshot.memory);
    }
    if (taken.network) {
        append(m_networkHistory, m_snapshot.download);
    }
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
