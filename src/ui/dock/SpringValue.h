#pragma once

#include "model/dock/RevealSpring.h"

// A value of the dock's row that glides to its target on a critically damped spring, stepped by
// the view's frames: a tile's magnification, how far it is drawn from its place, how far it has
// grown in. While the desktop asks for less motion, the same motions are an ease-out of 0.15 s.
class SpringValue
{
public:
    // The row's motions, by the response of their spring in seconds.
    static constexpr double standard = 0.4;
    static constexpr double quick = 0.25;
    // Every motion while the desktop asks for less of it: not a spring but an ease-out this long.
    static constexpr double reduced = 0.15;

    explicit SpringValue(double initial = 0);

    double value() const { return m_spring.value; }
    double target() const { return m_spring.target; }
    // Heads for the target; lands there at once when not animated.
    void aim(double target, double response, bool animated);
    // Stands at `from` now and glides to `target`.
    void glide(double from, double target, double response, bool animated);
    // False once the value rests on its target.
    bool step(double dt);
    bool isMoving() const { return m_easing || !m_spring.isAtRest() || m_spring.value != m_spring.target; }

private:
    RevealSpring m_spring;
    double m_response = standard;
    // The ease-out under way: where it started and how far it has run.
    bool m_easing = false;
    double m_from = 0;
    double m_elapsed = 0;
};
