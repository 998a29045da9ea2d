#include "services/system/ProcessMonitor.h"

#include "model/common/BlockingPool.h"
#include "platform/Clock.h"
#include "services/system/ProcessTable.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace {

// What the list's figures mean, shown under a sampled list.
QString sampledMessage()
{
    return QStringLiteral("CPU uses one core as 100%. RAM is each process’s resident memory.");
}

} // namespace

ProcessMonitor::ProcessMonitor(Clock &clock, Reader reader, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_reader(reader ? std::move(reader) : Reader([] { return ProcessTable::read(); }))
    , m_message(QStringLiteral("Sampling processes…"))
{
}

void ProcessMonitor::refresh()
{
    if (m_loading) {
        return;
    }
    m_loading = true;
    // A few hundred small files: never on the main thread. The watcher reports through the
    // event loop, so the rows change after refresh() returns, never inside it; it goes with the
    // monitor, and a reading that ends after that is dropped.
    auto *watcher = new QFutureWatcher<QList<ProcessReading>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        apply(watcher->result());
    });
    // A /proc file of a process stuck in the kernel can keep its reader waiting.
    static QThreadPool &tables = BlockingPool::make(1);
    watcher->setFuture(QtConcurrent::run(&tables, m_reader));
}

void ProcessMonitor::showRows(const QList<ProcessUsage> &rows)
{
    m_rows = rows;
    m_message = sampledMessage();
    Q_EMIT changed();
}

void ProcessMonitor::apply(const QList<ProcessReading> &readings)
{
    // Taken once the readings are in, as they describe the table at about this moment.
    const std::chrono::steady_clock::time_point now = m_clock.monotonic();
    const double elapsed = m_time ? std::chrono::duration<double>(now - *m_time).count() : 0;
    const bool usable = elapsed > 0 && std::isfinite(elapsed);

    QList<ProcessUsage> rows;
    rows.reserve(readings.size());
    QHash<qint32, ProcessReading> previous;
    previous.reserve(readings.size());
    for (const ProcessReading &reading : readings) {
        ProcessUsage row { reading, std::nullopt };
        const auto old = m_previous.constFind(reading.pid);
        // The same pid with another start time is a new process that reused the pid.
        if (old != m_previous.constEnd() && old->start == reading.start && usable
            && reading.cpuNanoseconds >= old->cpuNanoseconds) {
            row.cpu = double(reading.cpuNanoseconds - old->cpuNanoseconds) / 1e9 / elapsed * 100.0;
        }
        rows.append(std::move(row));
        previous.insert(reading.pid, reading);
    }
    m_rows = std::move(rows);
    m_previous = std::move(previous);
    m_time = now;
    m_loading = false;
    m_message = m_rows.isEmpty() ? QStringLiteral("Process metrics are unavailable on this computer.")
                                 : sampledMessage();
    Q_EMIT changed();
}

QList<ProcessUsage> ProcessMonitor::sorted(bool memory) const
{
    QList<ProcessUsage> order = m_rows;
    if (memory) {
        std::stable_sort(order.begin(), order.end(), [](const ProcessUsage &a, const ProcessUsage &b) {
            return a.reading.memory > b.reading.memory;
        });
    } else {
        // A process without a share counts as -1, after every measured one, 0 included.
        std::stable_sort(order.begin(), order.end(), [](const ProcessUsage &a, const ProcessUsage &b) {
            return a.cpu.value_or(-1) > b.cpu.value_or(-1);
        });
    }
    return order;
}
