/*
 * Moves a spring by evaluating its exact solution from the current value and velocity, then
 * storing the result as the start of the next step. The damping selects one of three formulas, and
 * a spring near enough to its target is snapped onto it.
 */
#include "model/dock/RevealSpring.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double restThreshold = 0.001;

} // namespace

bool RevealSpring::isAtRest() const
{
    // Speed counts too, because a spring that overshoots crosses its target while still moving.
    return std::abs(value - target) < restThreshold && std::abs(velocity) < restThreshold;
}

bool RevealSpring::step(double dt, double response, double damping)
{
    // Written so that NaN takes the first branch too.
    if (!(response > 0) || !(dt > 0)) {
        value = target;
        velocity = 0;
        return false;
    }
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(damping, 0.0);
    const double d = value - target;
    const double u = velocity;
    const double t = dt;

    double x = 0;
    double v = 0;
    // Critical damping needs its own branch: omegaD here, and r2 - r1 in the last branch, would be
    // zero and divide by zero.
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        const double decay = std::exp(-zeta * omega * t);
        const double b = (u + zeta * omega * d) / omegaD;
        const double c = std::cos(omegaD * t);
        const double s = std::sin(omegaD * t);
        x = decay * (d * c + b * s);
        v = decay * ((b * omegaD - zeta * omega * d) * c - (zeta * omega * b + omegaD * d) * s);
    } else if (zeta == 1) {
        const double decay = std::exp(-omega * t);
        const double c = u + omega * d;
        x = decay * (d + c * t);
        v = decay * (c - omega * (d + c * t));
    } else {
        const double s = omega * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * omega + s;
        const double r2 = -zeta * omega - s;
        // Solves c1 + c2 = d and c1 * r1 + c2 * r2 = u, so the motion starts at the current offset
        // and speed.
        const double c2 = (u - r1 * d) / (r2 - r1);
        const double c1 = d - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
        v = c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
    }
    value = target + x;
    velocity = v;

    if (isAtRest()) {
        value = target;
        velocity = 0;
        return false;
    }
    return true;
}

SpringConstants springConstants(SpringPreset preset, bool reduceMotion)
{
    if (reduceMotion) {
        return { 0.15, 1.0 };
    }
    switch (preset) {
    case SpringPreset::reveal:
        return { 0.4, 1.0 };
    case SpringPreset::panel:
        return { 0.3, 0.8 };
    }
    return { 0.4, 1.0 };
}
