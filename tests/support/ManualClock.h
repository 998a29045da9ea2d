#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <atomic>
#include <memory>
#include <vector>

// A clock that moves only when told to; due work runs in order of its due time. Work is due on
// the monotonic time, as a timer's is, so stepping the wall clock neither runs nor delays it.
class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override { return m_now; }
    std::chrono::steady_clock::time_point monotonic() const override { return m_monotonic.load(); }
    std::chrono::milliseconds sinceBoot() const override { return m_sinceBoot.load(); }
    std::unique_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> work) override;

    // Moves the clock forward, running each piece of work as its time comes.
    void advance(std::chrono::milliseconds by);
    std::unique_ptr<ScheduledWork> whenSet(std::function<void()> work) override;

    // Moves the wall clock alone, as a time server's correction or the user setting the date
    // does: the monotonic time and the due work stay where they are. The watchers of whenSet
    // hear of it as the system tells of a step, unless `announced` is false, as where it cannot.
    void stepWallClock(std::chrono::milliseconds by, bool announced = true);
    // The machine sleeps for a while: the wall clock and the time since boot move on, the
    // monotonic time and so the due work wait, and the watchers of whenSet hear of the wake as
    // the system tells them.
    void sleep(std::chrono::milliseconds by);
    int pendingCount() const;
    // Every piece of work ever scheduled, cancelled ones included.
    int scheduledCount() const { return int(m_sequence); }

private:
    struct Entry;
    class Handle;

    // Both clocks move together to `to`, a monotonic time not before the current one.
    void moveTo(std::chrono::steady_clock::time_point to);
    void announceSet();

    QDateTime m_now;
    // Read on any thread, as the system's monotonic clock can be.
    std::atomic<std::chrono::steady_clock::time_point> m_monotonic;
    std::atomic<std::chrono::milliseconds> m_sinceBoot { std::chrono::hours(1) };
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> m_entries;
    std::vector<std::weak_ptr<std::function<void()>>> m_setWatchers;
    quint64 m_sequence = 0;
};
