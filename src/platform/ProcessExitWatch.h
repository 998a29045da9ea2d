#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Tells when one process ends, through a pidfd, so nothing polls. Main thread only.
class ProcessExitWatch : public QObject
{
    Q_OBJECT

public:
    // Watches `pid`; when the process is gone already (or cannot be watched) exited() follows
    // from the event loop.
    explicit ProcessExitWatch(qint32 pid, QObject *parent = nullptr);
    ~ProcessExitWatch() override;

    qint32 pid() const { return m_pid; }

Q_SIGNALS:
    void exited();

private:
    qint32 m_pid;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
