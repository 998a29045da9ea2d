#include "ui/dock/SpringValue.h"

SpringValue::SpringValue(double initial)
{
    m_spring.value = initial;
    m_spring.target = initial;
}

void SpringValue::aim(double target, double response, bool animated)
{
    m_spring.target = target;
    m_response = response;
    if (!animated) {
        m_spring.value = target;
        m_spring.velocity = 0;
    }
}

void SpringValue::glide(double from, double target, double response, bool animated)
{
    aim(from, response, false);
    aim(target, response, animated);
}

bool SpringValue::step(double dt)
{
    return m_spring.step(dt, m_response, 1.0);
}
