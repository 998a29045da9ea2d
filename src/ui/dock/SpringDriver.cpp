/*
 * Steps a spring from a timer and emits its value after each step, until the spring reports that
 * it rests. animate() sets the target and constants, then either starts the timer or lands at
 * once; frame() turns the clock into time steps.
 */
#include "ui/dock/SpringDriver.h"

#include "model/diagnostics/ProbeCounters.h"

#include <QScreen>
#include <QWidget>
#include <cmath>

SpringDriver::SpringDriver(QWidget *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
    m_link.setTimerType(Qt::PreciseTimer);
    connect(&m_link, &QTimer::timeout, this, [this] { frame(double(m_clock.nsecsElapsed()) / 1e9); });
    m_clock.start();
}

double SpringDriver::frameDuration() const
{
    const QScreen *screen = m_view ? m_view->screen() : nullptr;
    const double rate = screen ? screen->refreshRate() : 0;
    // A missing screen or an unusable rate counts as 60 Hz.
    return rate >= 1 && std::isfinite(rate) ? 1 / rate : 1.0 / 60;
}

void SpringDriver::animate(double target, SpringPreset preset, bool animated, bool reduceMotion)
{
    if (m_spring.target == target && m_spring.isAtRest()) {
        return;
    }
    m_spring.target = target;
    const SpringConstants constants = springConstants(preset, reduceMotion);
    m_response = constants.response;
    m_damping = constants.damping;

    if (animated && m_view && m_view->isVisible()) {
        // A running timer keeps its last timestamp, so a new target midway neither resets the time
        // step nor the velocity.
        if (!m_link.isActive()) {
            m_lastTimestamp = 0;
            // Whole milliseconds, at least 1: 60 Hz gives 17.
            m_link.start(std::max(1, int(std::lround(frameDuration() * 1000))));
        }
        return;
    }
    m_spring.value = target;
    m_spring.velocity = 0;
    stop();
    Q_EMIT changed(m_spring.value);
}

void SpringDriver::frame(double timestamp)
{
    ProbeCounters::bump(Probe::revealFrame);
    // Not clamped: the closed form stays exact after a stall.
    const double dt = m_lastTimestamp == 0 ? frameDuration() : timestamp - m_lastTimestamp;
    m_lastTimestamp = timestamp;
    const bool moving = m_spring.step(dt, m_response, m_damping);
    Q_EMIT changed(m_spring.value);
    if (!moving) {
        stop();
    }
}

void SpringDriver::stop()
{
    m_link.stop();
    m_lastTimestamp = 0;
}
