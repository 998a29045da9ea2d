/*
 * Finds the tile centres along a row and turns the pointer's distance from a centre into a scale
 * factor.
 */
#include "model/dock/Magnification.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Magnification {

QList<double> centres(const QList<double> &widths, double spacing, double leadingInset)
{
    QList<double> result;
    result.reserve(widths.size());
    double position = leadingInset;
    for (const double width : widths) {
        result.append(position + width / 2);
        position += width + spacing;
    }
    return result;
}

double factor(std::optional<double> pointerX, double centre, bool reduceMotion)
{
    if (reduceMotion || !pointerX) {
        return 1;
    }
    const double distance = *pointerX - centre;
    if (!std::isfinite(distance)) {
        return 1;
    }
    // Capping t at 1 stops the cosine from rising again past the reach. At 75 points t is 0.5 and
    // the factor 1.04.
    const double t = std::min(std::abs(distance) / reach, 1.0);
    return 1 + (peak - 1) * 0.5 * (1 + std::cos(std::numbers::pi * t));
}

} // namespace Magnification
