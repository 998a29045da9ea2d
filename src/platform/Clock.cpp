#include "platform/Clock.h"

#include <QTimer>
#include <algorithm>

namespace {

class TimerWork : public ScheduledWork
{
public:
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

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::steady_clock::time_point monotonic() const override
    {
        return std::chrono::steady_clock::now();
    }
    std::unique_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> work) override
    {
        return std::make_unique<TimerWork>(delay, std::move(work));
    }
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
