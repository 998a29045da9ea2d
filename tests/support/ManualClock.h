#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <memory>
#include <vector>

// A clock that moves only when told to; due work runs in order of its due time.
class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override { return m_now; }
    std::unique_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> work) override;

    // Moves the clock forward, running each piece of work as its time comes.
    void advance(std::chrono::milliseconds by);
    int pendingCount() const;
    // Every piece of work ever scheduled, cancelled ones included.
    int scheduledCount() const { return int(m_sequence); }

private:
    struct Entry;
    class Handle;

    QDateTime m_now;
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> m_entries;
    quint64 m_sequence = 0;
};
