#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

// The machine's load counters as the kernel keeps them: CPU ticks, memory, the start-up
// volume's space, the battery charge and the network byte totals. Each read is one short look
// at the counters, never blocking on a device; a counter that cannot be read is none.
class MachineLoad
{
public:
    // Ticks of all CPUs since boot, in the kernel's order: user, nice, system, idle, iowait,
    // irq, softirq, steal.
    struct CpuTicks
    {
        static constexpr int idle = 3;
        static constexpr int iowait = 4;
        std::array<quint64, 8> ticks {};
    };
    // In bytes. Available is what can be given to programs without swapping.
    struct Memory
    {
        double total = 0;
        double available = 0;
    };
    // In bytes.
    struct Disk
    {
        double total = 0;
        double available = 0;
    };
    // Bytes received and sent since the interfaces came up.
    struct ByteTotals
    {
        quint64 received = 0;
        quint64 sent = 0;
    };

    virtual ~MachineLoad() = default;

    virtual std::optional<CpuTicks> cpuTicks() = 0;
    virtual std::optional<Memory> memory() = 0;
    // The installed memory, known even when the memory figures are not.
    virtual double physicalMemory() = 0;
    virtual std::optional<Disk> disk() = 0;
    // This computer's own battery in percent (not an accessory's); none without one.
    virtual std::optional<double> batteryCharge() = 0;
    // Every interface but the loopback.
    virtual std::optional<ByteTotals> networkTotals() = 0;
};
