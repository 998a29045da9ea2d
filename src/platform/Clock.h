#pragma once

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

// Work waiting on a clock; destroying the handle cancels it.
class ScheduledWork
{
public:
    virtual ~ScheduledWork() = default;

    // Runs the same work once more when `delay` has passed from now, whether it already ran or
    // still waits (then only the later time counts). False when this handle cannot; the caller
    // then schedules anew. Lets a beat that runs every second re-arm without making a timer each time.
    virtual bool again(std::chrono::milliseconds delay)
    {
        Q_UNUSED(delay);
        return false;
    }
};

// The one source of "now" and of delayed main-thread work for the store and its services, so
// that tests can run hours of timers without waiting.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Time that only moves forward and is never stepped with the wall clock (a time server's
    // correction, the user setting the date): what intervals are measured against. Safe to read
    // on any thread.
    virtual std::chrono::steady_clock::time_point monotonic() const = 0;
    // Time since the machine started, counting the time it slept, and never stepped: between two
    // readings the wall clock moves as far as this unless it was set, which tells a clock being
    // set from a machine waking (the system tells of both alike). Safe to read on any thread.
    virtual std::chrono::milliseconds sinceBoot() const = 0;
    // Runs `work` on the main thread once `delay` has passed, unless the handle is destroyed
    // first.
    virtual std::unique_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay,
                                                    std::function<void()> work)
        = 0;
    // Runs `work` on the main thread each time the wall clock is set (by hand, by a time
    // server's step), until the handle is destroyed. Null from a clock that cannot tell: its
    // users see the step at their next wake.
    virtual std::unique_ptr<ScheduledWork> whenSet(std::function<void()> work)
    {
        Q_UNUSED(work);
        return nullptr;
    }

    // The wall clock with QTimer-driven work.
    static Clock &system();
};
