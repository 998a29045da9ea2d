#pragma once

#include "services/system/ProcessUsage.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class Clock;

// Samples the machine's processes for the process list: each process's CPU share between two
// samples and its memory, published as unsorted rows with a status message. The table is read
// off the main thread; everything else happens on it.
class ProcessMonitor : public QObject
{
    Q_OBJECT

public:
    // Reads the process table; called on a worker thread, so it must touch nothing shared.
    using Reader = std::function<QList<ProcessReading>()>;

    // Takes no sample. Reads this computer's "/proc" unless a reader is given.
    explicit ProcessMonitor(Clock &clock, Reader reader = {}, QObject *parent = nullptr);

    // The latest sample in the order of the process table.
    const QList<ProcessUsage> &rows() const { return m_rows; }
    const QString &message() const { return m_message; }
    // A sample is being taken and not yet applied.
    bool isLoading() const { return m_loading; }

    // Starts one sample unless one is under way; a call meanwhile is dropped, not queued.
    void refresh();
    // Shows fixed rows as if they had been sampled, without reading the table: the widget
    // library's previews.
    void showRows(const QList<ProcessUsage> &rows);

    // The rows by memory, largest first, or by CPU share, largest first with the processes
    // without a share last; equal rows keep their order. The rows themselves stay as they are.
    QList<ProcessUsage> sorted(bool memory) const;

Q_SIGNALS:
    void changed();

private:
    void apply(const QList<ProcessReading> &readings);

    Clock &m_clock;
    Reader m_reader;
    QList<ProcessUsage> m_rows;
    QString m_message;
    QHash<qint32, ProcessReading> m_previous;
    // When the last sample was applied, on the monotonic clock: a stepped wall clock must not
    // change the time a share is counted over.
    std::optional<std::chrono::steady_clock::time_point> m_time;
    bool m_loading = false;
};
