#pragma once

#include <QString>

// One process in one sample of the process table.
struct ProcessReading
{
    qint32 pid = 0;
    // The process's start time; with the pid it tells a process from a later one reusing the pid.
    quint64 start = 0;
    // The short name, or "Process " and the pid when it cannot be read.
    QString name;
    // User plus system CPU time since the process started.
    quint64 cpuNanoseconds = 0;
    // Physical memory footprint in bytes.
    quint64 memory = 0;

    bool operator==(const ProcessReading &) const = default;
};
