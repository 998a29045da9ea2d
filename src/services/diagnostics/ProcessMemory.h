#pragma once

#include <QString>

// The memory this process holds, in bytes, from the kernel's status file of the process. A field
// the file lacks, or a file that cannot be read, gives 0.
struct ProcessMemory
{
    // Resident size (VmRSS).
    double resident = 0;
    // The largest resident size since the process started (VmHWM).
    double residentLifetimePeak = 0;
    // What this process alone holds, swapped out included (RssAnon + VmSwap).
    double footprint = 0;

    static QString defaultStatusFile() { return QStringLiteral("/proc/self/status"); }
    static ProcessMemory read(const QString &statusFile = defaultStatusFile());
};
