/*
 * Turns a process's end into an exited() signal from the event loop.
 */
#include "platform/ProcessExitWatch.h"

#include <QSocketNotifier>
#include <sys/syscall.h>
#include <unistd.h>

ProcessExitWatch::ProcessExitWatch(qint32 pid, QObject *parent)
    : QObject(parent)
    , m_pid(pid)
    , m_fd(pid > 0 ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1)
{
    if (m_fd < 0) {
        // Queued, so the creator can still connect to exited() first.
        QMetaObject::invokeMethod(this, &ProcessExitWatch::exited, Qt::QueuedConnection);
        return;
    }
    // A pidfd reads as ready once its process has ended.
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        // The pidfd stays readable, so an enabled notifier would keep firing.
        m_notifier->setEnabled(false);
        Q_EMIT exited();
    });
}

ProcessExitWatch::~ProcessExitWatch()
{
    // Deleted before the descriptor it watches is closed.
    delete m_notifier;
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}
