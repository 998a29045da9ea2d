/*
 * Moves a value to its target in one of two ways: a spring with damping 1.0, or, when the response
 * equals `reduced`, an ease-out lasting that many seconds. aim() chooses the way and step()
 * advances it, returning whether to go on.
 */
#include "ui/dock/SpringValue.h"

#include "model/dock/EaseOut.h"

#include <cmath>

SpringValue::SpringValue(double initial)
{
    m_spring.value = initial;
    m_spring.target = initial;
}

void SpringValue::aim(double target, double response, bool animated)
{
    const bool retargets = target != m_spring.target || response != m_response;
    m_spring.target = target;
    m_response = response;
    if (!animated) {
        m_spring.value = target;
        m_spring.velocity = 0;
        m_easing = false;
        return;
    }
    if (response != reduced) {
        // Repeating the same aim leaves a running ease alone instead of restarting its time.
        m_easing = false;
    } else if (retargets && m_spring.value != target) {
        // From where the value stands now, without a speed of its own.
        m_easing = true;
        m_from = m_spring.value;
        m_elapsed = 0;
        m_spring.velocity = 0;
    }
}

void SpringValue::glide(double from, double target, double response, bool animated)
{
    // Jumping to the start first clears velocity and any running ease.
    aim(from, response, false);
    aim(target, response, animated);
}

bool SpringValue::step(double dt)
{
    if (!m_easing) {
        return m_spring.step(dt, m_response, 1.0);
    }
    if (std::isfinite(dt) && dt > 0) {
        m_elapsed += dt;
    }
    if (m_elapsed >= reduced) {
        // Lands exactly on the target, however far the last step overshot the time.
        m_spring.value = m_spring.target;
        m_easing = false;
        return false;
    }
    m_spring.value = m_from + (m_spring.target - m_from) * EaseOut::at(m_elapsed / reduced);
    return true;
}
