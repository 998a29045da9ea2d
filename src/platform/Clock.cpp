/*
 * Supplies the real clock: wall, steady and boot time readings, plus two kinds of cancellable
 * work. Delayed work wraps a single-shot QTimer, and clock-set work listens to a kernel timer
 * descriptor through a socket notifier. Both are delivered by Qt's event loop, and destroying the
 * returned handle ends them.
 */
#include "platform/Clock.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace {

class TimerWork : public ScheduledWork
{
public:
    // The timer is both sender and context of the connection, so destroying this object cancels
    // the work. The connection outlives a firing, which lets again() reuse it.
    TimerWork(std::chrono::milliseconds delay, std::function<void()> work)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(work));
        m_timer.start(delay);
    }

    bool again(std::chrono::milliseconds delay) override
    {
        m_timer.start(delay);
        return true;
    }

private:
    QTimer m_timer;
};

// A timer set for the end of time, which the kernel cancels each time the wall clock is set:
// its descriptor becomes readable then, and at no other time.
class ClockSetWatch : public ScheduledWork
{
public:
    explicit ClockSetWatch(std::function<void()> work)
        : m_work(std::move(work))
        , m_fd(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        // If the descriptor cannot be made or armed, no notifier exists and the work is never
        // called.
        if (m_fd < 0 || !arm()) {
            return;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { set(); });
    }
    ~ClockSetWatch() override
    {
        // The notifier goes before the descriptor is closed, so it never watches a closed or
        // reused number.
        m_notifier.reset();
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

private:
    bool arm()
    {
        itimerspec far {};
        // About 34,800 years after 1970. The cast comes before the shift because an int cannot
        // hold the result.
        far.it_value.tv_sec = time_t(1) << 40;
        return ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) == 0;
    }

    void set()
    {
        std::uint64_t expirations = 0;
        // A cancelled timer makes read() fail with ECANCELED; another outcome is no clock change
        // and is ignored.
        if (::read(m_fd, &expirations, sizeof expirations) >= 0 || errno != ECANCELED) {
            return;
        }
        // Armed again before the work runs, which may let go of this watch.
        arm();
        m_work();
    }

    std::function<void()> m_work;
    int m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::steady_clock::time_point monotonic() const override
    {
        return std::chrono::steady_clock::now();
    }
    std::chrono::milliseconds sinceBoot() const override
    {
        timespec boot {};
        ::clock_gettime(CLOCK_BOOTTIME, &boot);
        // Nanoseconds are cut to whole milliseconds: 5 s and 250,900,000 ns give 5250 ms.
        return std::chrono::seconds(boot.tv_sec) + std::chrono::milliseconds(boot.tv_nsec / 1'000'000);
    }
    std::unique_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> work) override
    {
        return std::make_unique<TimerWork>(delay, std::move(work));
    }
    std::unique_ptr<ScheduledWork> whenSet(std::function<void()> work) override
    {
        return std::make_unique<ClockSetWatch>(std::move(work));
    }
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
