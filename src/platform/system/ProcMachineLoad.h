#pragma once

#include "platform/MachineLoad.h"

#include <QByteArray>
#include <QString>

// The load counters from the kernel's files: "proc/stat", "proc/meminfo",
// "sys/class/power_supply" and "sys/class/net" under a root folder ("/" on a running system, a
// fixture tree in tests), and the space of a volume. Keeps no state, so it may be used from
// any thread.
class ProcMachineLoad : public MachineLoad
{
public:
    explicit ProcMachineLoad(const QString &root = QStringLiteral("/"), QString volume = QStringLiteral("/"));

    std::optional<CpuTicks> cpuTicks() override;
    std::optional<Memory> memory() override;
    double physicalMemory() override;
    std::optional<Disk> disk() override;
    std::optional<double> batteryCharge() override;
    std::optional<ByteTotals> networkTotals() override;

private:
    QByteArray m_root;
    QString m_volume;
};
