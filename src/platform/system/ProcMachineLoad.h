#pragma once

#include "platform/MachineLoad.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The load counters from the kernel's files: "proc/stat", "proc/meminfo", "proc/net/dev",
// "sys/class/power_supply" and "sys/class/net" under a root folder ("/" on a running system, a
// fixture tree in tests), and the space of a volume. The files read on every sample stay open
// and are read again from their start: the kernel writes them afresh for each read, and opening
// them costs more than reading them. One owner at a time.
class ProcMachineLoad : public MachineLoad
{
public:
    explicit ProcMachineLoad(const QString &root = QStringLiteral("/"), QString volume = QStringLiteral("/"));
    ~ProcMachineLoad() override;
    ProcMachineLoad(const ProcMachineLoad &) = delete;
    ProcMachineLoad &operator=(const ProcMachineLoad &) = delete;

    std::optional<CpuTicks> cpuTicks() override;
    std::optional<Memory> memory() override;
    double physicalMemory() override;
    std::optional<Disk> disk() override;
    std::optional<double> batteryCharge() override;
    std::optional<ByteTotals> networkTotals() override;

private:
    // A kernel file kept open; -1 while it could not be opened.
    struct KeptFile
    {
        QByteArray path;
        int descriptor = -1;
    };

    // Reads the start of a kept file into buffer as text ending in a zero byte, opening it
    // first when it is not open; the length read, or -1.
    static ssize_t readKept(KeptFile &file, char *buffer, size_t size);
    // Whether the interface is a loopback, by its flags (read once per name) or else its name.
    bool isLoopback(const QByteArray &name);

    QByteArray m_root;
    QString m_volume;
    KeptFile m_stat;
    KeptFile m_meminfo;
    KeptFile m_netdev;
    QHash<QByteArray, bool> m_loopbacks;
};
