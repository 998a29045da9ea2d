#pragma once

#include "platform/MachineLoad.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The load counters from the kernel's files: "proc/stat", "proc/meminfo", "proc/net/dev",
// "sys/class/power_supply" and "sys/class/net" under a root folder ("/" on a running system, a
// fixture tree in tests), and the space of a volume. The files read again and again (the
// counters and the battery's charge) stay open and are read again from their start: the kernel
// writes them afresh for each read, and opening them costs more than reading them. One owner at
// a time.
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

    // Reads the start of a kept file into buffer as text ending in a zero byte (with `whole`,
    // as much of it as the buffer holds), opening it first when it is not open; the length
    // read, or -1.
    static ssize_t readKept(KeptFile &file, char *buffer, size_t size, bool whole = false);
    // A kept file that holds one unsigned decimal number.
    static std::optional<quint64> readKeptCounter(KeptFile &file);
    static void close(KeptFile &file);
    // Closes the file and names another (none when empty), opened at its first read.
    static void keep(KeptFile &file, const QByteArray &path);
    // The charge from the battery's files as found last, or none when they no longer give one.
    std::optional<double> keptBatteryCharge();
    std::optional<double> findBattery();
    // Whether the interface is a loopback, by its flags (read once per name) or else its name.
    bool isLoopback(const QByteArray &name);

    QByteArray m_root;
    QString m_volume;
    KeptFile m_stat;
    KeptFile m_meminfo;
    KeptFile m_netdev;
    // This computer's battery as found last: the files its charge is read from (the full charge's
    // path empty when the driver's percentage is read).
    KeptFile m_batteryNow;
    KeptFile m_batteryFull;
    QHash<QByteArray, bool> m_loopbacks;
};
