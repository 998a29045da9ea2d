#include "services/system/SystemSampler.h"

#include "model/diagnostics/ProbeCounters.h"

#include <algorithm>

SystemSampler::SystemSampler(QDateTime created)
    : m_lastTime(std::move(created))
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

MetricReadings MetricReadings::drawnBy(const QSet<QString> &metricKinds)
{
    MetricReadings drawn { false, false, false, false, false };
    for (const QString &kind : metricKinds) {
        if (kind == QLatin1String("cpu") || kind == QLatin1String("cpuChart")
            || kind == QLatin1String("systemChart")) {
            drawn.cpu = true;
        } else if (kind == QLatin1String("ram") || kind == QLatin1String("ramChart")) {
            drawn.memory = true;
        } else if (kind == QLatin1String("storage")) {
            drawn.disk = true;
        } else if (kind == QLatin1String("battery")) {
            drawn.battery = true;
        } else if (kind.startsWith(QLatin1String("network"))) {
            drawn.network = true;
        } else {
            return MetricReadings {};
        }
    }
    return drawn;
}

void SystemSampler::readMemory(MachineLoad &load)
{
    std::optional<MachineLoad::Memory> memory = load.memory();
    if (memory && !(memory->total > 0)) {
        memory.reset();
    }
    m_last.memoryTotal = memory ? memory->total : load.physicalMemory();
    m_last.memoryUsed = 0;
    m_last.memory = 0;
    if (memory) {
        // Used is what programs cannot be given without swapping; bad figures never go
        // below nothing or past the whole.
        m_last.memoryUsed = std::clamp(memory->total - memory->available, 0.0, memory->total);
        m_last.memory = m_last.memoryUsed / memory->total * 100.0;
    }
}

void SystemSampler::readNetwork(MachineLoad &load, const QDateTime &now)
{
    // No interface list counts as no traffic: the rates of this reading are then 0.
    const MachineLoad::ByteTotals totals = load.networkTotals().value_or(MachineLoad::ByteTotals {});
    const double elapsed = double(m_lastTime.msecsTo(now)) / 1000.0;
    m_last.download = 0;
    m_last.upload = 0;
    if (m_previousBytes && elapsed > 0) {
        // A total that went down (an interface went away, a counter was reset) gives no rate.
        const auto rate = [elapsed](quint64 current, quint64 previous) {
            return current < previous ? 0.0 : double(current - previous) / elapsed;
        };
        m_last.download = rate(totals.received, m_previousBytes->received);
        m_last.upload = rate(totals.sent, m_previousBytes->sent);
    }
    m_previousBytes = totals;
    m_lastTime = now;
}

MetricsSnapshot SystemSampler::sample(bool includingSlowReadings, MachineLoad &load, const QDateTime &now,
                                      const MetricReadings &readings)
{
    if (readings.cpu) {
        m_last.cpu = cpuShare(load);
    }
    if (readings.memory) {
        readMemory(load);
    }

    const bool diskDue = includingSlowReadings || !m_lastDisk || m_diskMissed;
    if (diskDue && readings.disk) {
        ProbeCounters::bump(Probe::diskCapacityRead);
        m_diskMissed = false;
        if (const std::optional<MachineLoad::Disk> disk = load.disk()) {
            const double used = disk->total > 0 ? (disk->total - disk->available) / disk->total * 100.0 : 0;
            m_lastDisk = DiskReading { used, disk->available };
        }
    } else if (includingSlowReadings) {
        m_diskMissed = true;
    }
    if (m_lastDisk) {
        m_last.disk = m_lastDisk->used;
        m_last.diskFree = m_lastDisk->free;
    }

    if ((includingSlowReadings || m_batteryMissed) && readings.battery) {
        ProbeCounters::bump(Probe::powerSourceRead);
        m_batteryMissed = false;
        m_lastBattery = load.batteryCharge();
    } else if (includingSlowReadings) {
        m_batteryMissed = true;
    }
    m_last.battery = m_lastBattery;

    if (readings.network) {
        readNetwork(load, now);
    }
    return m_last;
}
