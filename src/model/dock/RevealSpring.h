#pragma once

// A damped spring solved in closed form: one step of any length is exact, so a long gap between
// frames cannot make it unstable. The animated windows use its value as a progress, 0 hidden and
// 1 shown.
struct RevealSpring
{
    double value = 0;
    // Units per second.
    double velocity = 0;
    double target = 0;

    bool operator==(const RevealSpring &) const = default;

    // Advances the spring by dt seconds; false once it has come to rest exactly on its target.
    // A response or dt that is not positive lands on the target at once.
    bool step(double dt, double response, double damping);
    // Within a thousandth of the target and nearly still.
    bool isAtRest() const;
};

// The named motions of the program's own windows.
enum class SpringPreset
{
    // The dock sliding in and out: critically damped.
    reveal,
    // The status-item panel and widget panels growing out of their anchor: a slight overshoot.
    panel,
};

struct SpringConstants
{
    double response = 0;
    double damping = 0;
};

// With reduced motion every preset becomes the same short, critically damped spring.
SpringConstants springConstants(SpringPreset preset, bool reduceMotion);
