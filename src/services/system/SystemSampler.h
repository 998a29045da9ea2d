#pragma once

#include "platform/MachineLoad.h"
#include "services/system/MetricsSnapshot.h"

#include <chrono>
#include <optional>

// Takes one reading of the machine's load after another: it keeps what the next reading needs
// of the previous one (CPU ticks, byte totals and when they were taken) and the last results of
// the two slow readings, disk and battery, which are taken only when asked for. A value held
// and moved forward by its one owner. Times are on the monotonic clock: the wall clock set
// between two readings must not turn their rates into nothing.
class SystemSampler
{
public:
    struct DiskReading
    {
        double used = 0;
        double free = 0;
    };

    // Starts empty: the first reading has no CPU share and no rates.
    using Time = std::chrono::steady_clock::time_point;

    explicit SystemSampler(Time created);

    // One reading at `now`. Without slow readings the disk is read only while no disk reading
    // has ever succeeded, and the battery not at all; the snapshot carries the stored values.
    // Never fails: a counter that cannot be read gives its placeholder (0, or no battery).
    MetricsSnapshot sample(bool includingSlowReadings, MachineLoad &load, Time now);

    const std::optional<MachineLoad::CpuTicks> &lastCPU() const { return m_lastCPU; }
    const std::optional<MachineLoad::ByteTotals> &previousBytes() const { return m_previousBytes; }
    Time lastTime() const { return m_lastTime; }
    const std::optional<DiskReading> &lastDisk() const { return m_lastDisk; }
    const std::optional<double> &lastBattery() const { return m_lastBattery; }

private:
    double cpuShare(MachineLoad &load);

    std::optional<MachineLoad::CpuTicks> m_lastCPU;
    std::optional<MachineLoad::ByteTotals> m_previousBytes;
    Time m_lastTime;
    std::optional<DiskReading> m_lastDisk;
    std::optional<double> m_lastBattery;
};
