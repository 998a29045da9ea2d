#pragma once

#include "services/system/ProcessReading.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// The process table from the kernel's files: one reading per process folder of a proc root
// ("/proc" on a running system, a fixture tree in tests), from its "stat", "statm" and "comm".
// Keeps no state; it runs off the main thread.
namespace ProcessTable {

// What a process's "stat" line gives: its name, CPU ticks and start time in clock ticks.
struct StatLine
{
    QString name;
    quint64 userTicks = 0;
    quint64 systemTicks = 0;
    quint64 startTicks = 0;
};

// The name is all between the first "(" and the last ")", since a process may put ") " and
// digits in its own name. None for a line that does not have the kernel's shape.
std::optional<StatLine> parseStat(QByteArrayView line);

// Every process that could be read, in the order of the folder. A process that goes away
// while it is read is left out; one whose name cannot be read is "Process " and its pid.
QList<ProcessReading> read(const QString &procRoot = QStringLiteral("/proc"));

} // namespace ProcessTable
