#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// One line of a process's /proc/<pid>/stat, split after the command name. The name (field 2)
// is all between the first "(" and the last ")", since a process may put ") " and digits in
// its own name. The views point into the line given to parse(): keep it alive while in use.
struct ProcStatLine
{
    QByteArrayView name;
    // Field 3 (the state) onwards, numbered as in proc(5).
    QList<QByteArrayView> rest;

    // None for a line that does not have the kernel's shape.
    static std::optional<ProcStatLine> parse(QByteArrayView line);

    // The start of the stat file of `pid` under `procRoot`; empty when the process is gone.
    static QByteArray read(const QString &procRoot, qint32 pid);

    // When the process started, in clock ticks since boot (field 22): with the pid it names one
    // run of a program. None when it does not run.
    static std::optional<quint64> startTicks(const QString &procRoot, qint32 pid);

    // The unsigned number in field `number` (3 or later); none when absent or not a number.
    std::optional<quint64> field(int number) const;
};
