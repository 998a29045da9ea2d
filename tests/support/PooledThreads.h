// The work of Qt's pooled threads so far, which the raster engine hands large fills to.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>

// Each pooled thread's voluntary switches, by thread id: every job wakes a thread, and a new
// one starts one.
inline QHash<QString, qint64> pooledThreadWork()
{
    QHash<QString, qint64> work;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> lines = status.readAll().split('\n');
        if (!lines.contains("Name:\tThread (pooled)")) {
            continue;
        }
        for (const QByteArray &line : lines) {
            if (line.startsWith("voluntary_ctxt_switches:")) {
                work.insert(task, line.mid(line.indexOf(':') + 1).trimmed().toLongLong());
            }
        }
    }
    return work;
}
