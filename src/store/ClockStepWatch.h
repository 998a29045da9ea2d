#pragma once

#include "model/time/ClockStep.h"

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

class Clock;
class ScheduledWork;

// Tells when the wall clock was set, and by how much: when the system says it was set, and at
// each check. The heartbeat checks before it advances the timers, so a beat that comes before the
// system's word never finishes a timer on a stepped clock, and a clock that cannot tell is caught
// within a second. Main thread only.
class ClockStepWatch : public QObject
{
    Q_OBJECT

public:
    explicit ClockStepWatch(Clock &clock, QObject *parent = nullptr);
    ~ClockStepWatch() override;

    // Takes the first reading and listens for the clock being set. Until then checks do nothing.
    void start();
    // Reads the clock again and tells of a step since the last reading.
    void check();

Q_SIGNALS:
    // The wall clock was set by `by` (later when positive) since the last reading.
    void stepped(std::chrono::milliseconds by);

private:
    ClockStep::Reading read() const;

    Clock &m_clock;
    std::optional<ClockStep::Reading> m_last;
    std::unique_ptr<ScheduledWork> m_setWatch;
};
