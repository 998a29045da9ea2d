#pragma once

#include "services/system/MetricsSnapshot.h"
#include "services/system/SystemSampler.h"

#include <QList>
#include <QObject>
#include <memory>

class Clock;
class MachineLoad;

// The observable holder of the machine readings: the latest snapshot and short histories of
// CPU, memory and download values for the charts. It decides which samples take the slow
// readings (disk, battery); the store drives the cadence. Main thread only.
class SystemMetrics : public QObject
{
    Q_OBJECT

public:
    // Most values a history keeps.
    static constexpr int depth = 40;
    // Ordinary samples between two samples that also take the slow readings (disk, battery).
    static constexpr int slowRefreshInterval = 15;

    // Reads nothing yet; the histories start empty. Reads the kernel's counters of this
    // computer unless a load is given.
    explicit SystemMetrics(Clock &clock, std::unique_ptr<MachineLoad> load = {}, QObject *parent = nullptr);
    ~SystemMetrics() override;

    const MetricsSnapshot &snapshot() const { return m_snapshot; }
    // Previews publish sample values directly.
    void setSnapshot(const MetricsSnapshot &snapshot);

    // Oldest first, at most `depth` values each.
    const QList<double> &cpuHistory() const { return m_cpuHistory; }
    const QList<double> &ramHistory() const { return m_ramHistory; }
    const QList<double> &networkHistory() const { return m_networkHistory; }
    void setCpuHistory(QList<double> history);
    void setRamHistory(QList<double> history);
    void setNetworkHistory(QList<double> history);

    // Whether a metric widget is shown; set by the store, which samples only while it is true.
    bool isNeeded() const { return m_needed; }
    void setNeeded(bool needed) { m_needed = needed; }

    // Takes one reading and publishes it: the first sample takes the slow readings, then every
    // 16th; the snapshot's CPU share, memory percentage and download rate join the histories.
    void sample();

    // Ordinary samples left before the next slow one; 0 means the next sample is slow.
    int samplesUntilSlowRefresh() const { return m_samplesUntilSlowRefresh; }

Q_SIGNALS:
    void changed();

private:
    static void append(QList<double> &history, double value);

    Clock &m_clock;
    std::unique_ptr<MachineLoad> m_load;
    SystemSampler m_sampler;
    MetricsSnapshot m_snapshot;
    QList<double> m_cpuHistory;
    QList<double> m_ramHistory;
    QList<double> m_networkHistory;
    bool m_needed = false;
    int m_samplesUntilSlowRefresh = 0;
};
