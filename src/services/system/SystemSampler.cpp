#include "services/system/SystemSampler.h"

#include "model/diagnostics/ProbeCounters.h"

#include <algorithm>

SystemSampler::SystemSampler(Time created)
    : m_lastTime(created)
{
}

double SystemSampler::cpuShare(MachineLoad &load)
{
    const std::optional<MachineLoad::CpuTicks> current = load.cpuTicks();
    if (!current) {
        // The previous ticks stay, so the next good reading measures across the gap.
        return 0;
    }
    double share = 0;
    if (m_lastCPU) {
        double total = 0;
        double idle = 0;
        for (std::size_t index = 0; index < current->ticks.size(); ++index) {
            // Unsigned subtraction wraps, so a counter that passed its largest value still gives
            // its true increase.
            const double step = double(quint64(current->ticks[index] - m_lastCPU->ticks[index]));
            total += step;
            if (index == MachineLoad::CpuTicks::idle || index == MachineLoad::CpuTicks::iowait) {
                idle += step;
            }
        }
        share = total > 0 ? (total - idle) / total * 100.0 : 0;
    }
    m_lastCPU = current;
    return share;
}

MetricsSnapshot SystemSampler::sample(bool includingSlowReadings, MachineLoad &load, Time now)
{
    MetricsSnapshot snapshot;
    snapshot.cpu = cpuShare(load);

    std::optional<MachineLoad::Memory> memory = load.memory();
    if (memory && !(memory->total > 0)) {
        memory.reset();
    }
    snapshot.memoryTotal = memory ? memory->total : load.physicalMemory();
    if (memory) {
        // Used is what programs cannot be given without swapping; bad figures never go
        // below nothing or past the whole.
        snapshot.memoryUsed = std::clamp(memory->total - memory->available, 0.0, memory->total);
        snapshot.memory = snapshot.memoryUsed / memory->total * 100.0;
    }

    if (includingSlowReadings || !m_lastDisk) {
        ProbeCounters::bump(Probe::diskCapacityRead);
        if (const std::optional<MachineLoad::Disk> disk = load.disk()) {
            const double used = disk->total > 0 ? (disk->total - disk->available) / disk->total * 100.0 : 0;
            m_lastDisk = DiskReading { used, disk->available };
        }
    }
    if (m_lastDisk) {
        snapshot.disk = m_lastDisk->used;
        snapshot.diskFree = m_lastDisk->free;
    }

    if (includingSlowReadings) {
        ProbeCounters::bump(Probe::powerSourceRead);
        m_lastBattery = load.batteryCharge();
    }
    snapshot.battery = m_lastBattery;

    // No interface list counts as no traffic: the rates of this reading are then 0.
    const MachineLoad::ByteTotals totals = load.networkTotals().value_or(MachineLoad::ByteTotals {});
    const double elapsed = std::chrono::duration<double>(now - m_lastTime).count();
    if (m_previousBytes && elapsed > 0) {
        // A total that went down (an interface went away, a counter was reset) gives no rate.
        const auto rate = [elapsed](quint64 current, quint64 previous) {
            return current < previous ? 0.0 : double(current - previous) / elapsed;
        };
        snapshot.download = rate(totals.received, m_previousBytes->received);
        snapshot.upload = rate(totals.sent, m_previousBytes->sent);
    }
    m_previousBytes = totals;
    m_lastTime = now;
    return snapshot;
}
