#pragma once

#include "platform/MachineLoad.h"
#include "services/system/MetricsSnapshot.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>

// What a sample reads. A reading nothing shown draws is left alone: its fields keep their
// last values, and its rate or share is measured from its own last reading when it is read
// again.
struct MetricReadings
{
    bool cpu = true;
    bool memory = true;
    bool network = true;
    bool disk = true;
    bool battery = true;

    // What the metric widgets of these kinds draw; every reading for a kind not known here.
    static MetricReadings drawnBy(const QSet<QString> &metricKinds);
};

// Takes one reading of the machine's load after another: it keeps what the next reading needs
// of the previous one (CPU ticks, byte totals and when they were taken) and the last results of
// the two slow readings, disk and battery, which are taken only when asked for. A value held
// and moved forward by its one owner.
class SystemSampler
{
public:
    struct DiskReading
    {
        double used = 0;
        double free = 0;
    };

    // Starts empty: the first reading has no CPU share and no rates.
    explicit SystemSampler(QDateTime created);

    // One reading at `now` of what `readings` asks for. Without slow readings the disk is read
    // only while no disk reading has ever succeeded, and the battery not at all, unless a slow
    // sample passed them over; the snapshot carries the stored values. Never fails: a counter
    // that cannot be read gives its placeholder (0, or no battery).
    MetricsSnapshot sample(bool includingSlowReadings, MachineLoad &load, const QDateTime &now,
                           const MetricReadings &readings = {});

    const std::optional<MachineLoad::CpuTicks> &lastCPU() const { return m_lastCPU; }
    const std::optional<MachineLoad::ByteTotals> &previousBytes() const { return m_previousBytes; }
    const QDateTime &lastTime() const { return m_lastTime; }
    const std::optional<DiskReading> &lastDisk() const { return m_lastDisk; }
    const std::optional<double> &lastBattery() const { return m_lastBattery; }

private:
    double cpuShare(MachineLoad &load);
    void readMemory(MachineLoad &load);
    void readNetwork(MachineLoad &load, const QDateTime &now);

    MetricsSnapshot m_last;
    std::optional<MachineLoad::CpuTicks> m_lastCPU;
    std::optional<MachineLoad::ByteTotals> m_previousBytes;
    // When the byte totals were read last.
    QDateTime m_lastTime;
    std::optional<DiskReading> m_lastDisk;
    std::optional<double> m_lastBattery;
    // A slow sample passed them over: they are read as soon as they are wanted.
    bool m_diskMissed = false;
    bool m_batteryMissed = false;
};
