#pragma once

#include <QString>

// How a plan quota is shown: the share that is left, never the share used.
namespace QuotaMath {

struct QuotaShare
{
    // Percent left: 100 − used; not limited.
    double left = 0;
    // Percent left limited to 0...100, 0 for a reading that is not a number.
    double shown = 0;
    // How much of a ring is filled, 0...1.
    double fraction = 0;
    // Less than a fifth is left, or the reading is not a number: shown as a warning.
    bool low = false;

    bool operator==(const QuotaShare &) const = default;
};

// The share left of a quota of which `used` percent is used.
QuotaShare share(double used);

// The figure of a share: a whole number without a percent sign, rounded like printf's "%.0f".
QString figure(double shown);

} // namespace QuotaMath
