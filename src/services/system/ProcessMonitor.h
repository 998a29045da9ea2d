#pragma once

#include "services/system/ProcessUsage.h"

#include <QList>
#include <QObject>
#include <QString>

// Samples the machine's processes for the process list: the latest rows, unsorted, and a status
// message. Main thread only.
class ProcessMonitor : public QObject
{
    Q_OBJECT

public:
    // Takes no sample.
    explicit ProcessMonitor(QObject *parent = nullptr);

    // The latest sample in the order of the process table.
    const QList<ProcessUsage> &rows() const { return m_rows; }
    const QString &message() const { return m_message; }

    // Returns at once. The process table is not read yet, so no sample is taken and the rows
    // and message stay as they are.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    QList<ProcessUsage> m_rows;
    QString m_message;
};
