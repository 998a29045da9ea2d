#include "model/dock/PressMotion.h"

#include "model/dock/EaseOut.h"

#include <cmath>

void PressMotion::press(bool pressed, bool reduceMotion, bool animated)
{
    const double target = pressed ? pressedScale : 1;
    if (target == m_target && (m_moving || m_value == target)) {
        return;
    }
    m_target = target;
    if (!animated) {
        m_value = target;
        m_easing = false;
        m_moving = false;
        return;
    }
    m_moving = true;
    if (pressed || reduceMotion) {
        m_easing = true;
        m_from = m_value;
        m_elapsed = 0;
        m_duration = pressed ? downDuration : reducedUpDuration;
        return;
    }
    m_easing = false;
    // From where the label stands; an ease-out cut short hands over no speed of its own.
    m_spring = RevealSpring { m_value, 0, target };
}

bool PressMotion::step(double dt)
{
    if (!m_moving) {
        return false;
    }
    // No time passed (or none that can be measured): nothing moves.
    if (!std::isfinite(dt) || dt <= 0) {
        return true;
    }
    if (m_easing) {
        m_elapsed += dt;
        if (m_elapsed >= m_duration) {
            m_value = m_target;
            m_moving = false;
            return false;
        }
        m_value = m_from + (m_target - m_from) * EaseOut::at(m_elapsed / m_duration);
        return true;
    }
    m_moving = m_spring.step(dt, upResponse, 1.0);
    m_value = m_spring.value;
    return m_moving;
}
