#include "store/ClockStepWatch.h"

#include "platform/Clock.h"

ClockStepWatch::ClockStepWatch(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

ClockStepWatch::~ClockStepWatch() = default;

void ClockStepWatch::start()
{
    m_last = read();
    m_setWatch = m_clock.whenSet([this] { check(); });
}

void ClockStepWatch::check()
{
    if (!m_last) {
        return;
    }
    const ClockStep::Reading now = read();
    const std::chrono::milliseconds step = ClockStep::between(*m_last, now);
    // Read afresh each time, so a step is told once and a step too small to tell is not added up.
    m_last = now;
    if (step.count() != 0) {
        Q_EMIT stepped(step);
    }
}

ClockStep::Reading ClockStepWatch::read() const
{
    return { m_clock.now().toMSecsSinceEpoch(), m_clock.sinceBoot().count() };
}
