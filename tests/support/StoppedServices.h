// Desktop services on a test's private session bus, stopped with SIGSTOP to play peers that hang.
#pragma once

#include "support/ProcessSignal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QList>
#include <QString>
#include <csignal>

// The processes owning names on the test's private session bus but this one and the bus itself;
// with a prefix, only those owning a well-known name that starts with it.
inline QList<qint64> busServiceProcesses(const QString &prefix = {})
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QList<qint64> pids;
    for (const QString &name : bus->registeredServiceNames().value()) {
        if (prefix.isEmpty() ? !name.startsWith(QLatin1Char(':')) : !name.startsWith(prefix)) {
            continue;
        }
        const qint64 pid = bus->servicePid(name).value();
        if (pid > 0 && pid != QCoreApplication::applicationPid() && !pids.contains(pid)) {
            pids.append(pid);
        }
    }
    return pids;
}

// The services' processes, stopped (SIGSTOP) while this lives.
class StoppedServices
{
public:
    explicit StoppedServices(const QList<qint64> &pids = busServiceProcesses())
        : m_pids(pids)
    {
        for (const qint64 pid : std::as_const(m_pids)) {
            signalProcess(pid, SIGSTOP);
        }
    }
    StoppedServices(const StoppedServices &) = delete;
    StoppedServices &operator=(const StoppedServices &) = delete;
    ~StoppedServices()
    {
        for (const qint64 pid : std::as_const(m_pids)) {
            signalProcess(pid, SIGCONT);
        }
    }

    bool isEmpty() const { return m_pids.isEmpty(); }

private:
    QList<qint64> m_pids;
};
