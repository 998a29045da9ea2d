// Signals to the processes a test started. A QProcess that has ended reports process id 0, and
// kill(0, …) signals the caller's whole process group: under ctest that is every test running
// beside this one, so a stray SIGCONT wakes another test's stopped server and a stray SIGTERM
// ends them all.
#pragma once

#include <QtGlobal>
#include <csignal>
#include <sys/types.h>

// Sends `signal` to process `pid`; false, sending nothing, when `pid` names no single process.
inline bool signalProcess(qint64 pid, int signal)
{
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}
