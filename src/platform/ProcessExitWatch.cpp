#include "platform/ProcessExitWatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <sys/syscall.h>
#include <unistd.h>

ProcessExitWatch::ProcessExitWatch(qint32 pid, QObject *parent)
    : QObject(parent)
    , m_pid(pid)
    , m_fd(pid > 0 ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1)
{
    if (m_fd < 0) {
        QMetaObject::invokeMethod(this, &ProcessExitWatch::exited, Qt::QueuedConnection);
        return;
    }
    // A pidfd reads as ready once its process has ended.
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        m_notifier->setEnabled(false);
        Q_EMIT exited();
    });
}

ProcessExitWatch::~ProcessExitWatch()
{
    delete m_notifier;
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::optional<quint64> ProcessExitWatch::startTicks(const QString &procRoot, qint32 pid)
{
    if (pid <= 0) {
        return std::nullopt;
    }
    QFile file(procRoot + QLatin1Char('/') + QString::number(pid) + QLatin1String("/stat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray content = file.read(4096);
    // The command name (field 2) is in parentheses and may itself hold spaces and ')'.
    const qsizetype close = content.lastIndexOf(')');
    if (close < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = content.sliced(close + 1).simplified().split(' ');
    // Fields after the name start at field 3, so field 22 is at index 19.
    constexpr qsizetype startIndex = 22 - 3;
    if (fields.size() <= startIndex) {
        return std::nullopt;
    }
    bool ok = false;
    const quint64 ticks = fields.at(startIndex).toULongLong(&ok);
    return ok ? std::optional(ticks) : std::nullopt;
}
