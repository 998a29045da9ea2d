#pragma once

#include "model/dock/RevealSpring.h"

// The pressed look of the program's own buttons (dock tiles, running apps, the add button, the
// status panel's controls, onboarding's layout choices, the folder icon grid): the label shrinks
// to 0.97 about its centre while pressed and comes back on release. Going down eases out over
// 0.08 s; coming back up is a critically damped spring of response 0.25 s, or, with reduced
// motion, an ease-out of 0.15 s. Reduced motion leaves the scale as it is.
class PressMotion
{
public:
    static constexpr double pressedScale = 0.97;
    static constexpr double downDuration = 0.08;
    static constexpr double upResponse = 0.25;
    static constexpr double reducedUpDuration = 0.15;

    // The label's scale now.
    double scale() const { return m_value; }
    // Heads for the pressed or the released scale from where the label is; lands there at once
    // when not animated.
    void press(bool pressed, bool reduceMotion, bool animated);
    // Advances by dt seconds; false once the scale rests on its target.
    bool step(double dt);
    bool isMoving() const { return m_value != m_target || m_moving; }

private:
    double m_value = 1;
    double m_target = 1;
    // The ease-out: where it started, how long it runs and how far it has run.
    bool m_easing = false;
    double m_from = 1;
    double m_duration = 0;
    double m_elapsed = 0;
    // The spring back up.
    RevealSpring m_spring { 1, 0, 1 };
    bool m_moving = false;
};
