#include "platform/painting/ContinuousCorners.h"

#include <algorithm>
#include <cmath>

namespace ContinuousCorners {

double fittingRadius(const QRectF &rect, double radius)
{
    if (!std::isfinite(radius) || radius <= 0) {
        return 0;
    }
    const QRectF r = rect.normalized();
    return std::min(radius, std::min(r.width(), r.height()) / 2 / reach);
}

QPainterPath roundedRect(const QRectF &rect, double radius)
{
    QPainterPath outline;
    const QRectF r = rect.normalized();
    if (r.isEmpty()) {
        return outline;
    }
    const double fitted = fittingRadius(r, radius);
    if (fitted <= 0) {
        outline.addRect(r);
        return outline;
    }

    // Each corner is three cubic curves with a short straight piece after the first, a
    // well-known fit of the continuous corner's curve, in radii from the corner. `sx` and `sy`
    // turn offsets from a corner into the rectangle.
    struct Corner
    {
        QPointF origin;
        double sx;
        double sy;
        bool horizontalFirst;
    };
    const Corner corners[] = {
        { r.topRight(), -1, 1, true },
        { r.bottomRight(), -1, -1, false },
        { r.bottomLeft(), 1, -1, true },
        { r.topLeft(), 1, 1, false },
    };
    const auto at = [fitted](const Corner &corner, double along, double in) {
        // A point of the corner: `along` back along the edge the path arrives on, `in` away from
        // that edge; the axes swap on corners reached vertically.
        const double dx = corner.horizontalFirst ? along : in;
        const double dy = corner.horizontalFirst ? in : along;
        return QPointF(corner.origin.x() + corner.sx * dx * fitted,
                       corner.origin.y() + corner.sy * dy * fitted);
    };

    outline.moveTo(at(corners[3], 0, reach));
    for (const Corner &corner : corners) {
        outline.lineTo(at(corner, reach, 0));
        outline.cubicTo(at(corner, 1.08849323, 0), at(corner, 0.86840689, 0),
                        at(corner, 0.66993427, 0.06549600));
        outline.lineTo(at(corner, 0.63149399, 0.07491100));
        outline.cubicTo(at(corner, 0.37282392, 0.16905899), at(corner, 0.16906013, 0.37282401),
                        at(corner, 0.07491176, 0.63149399));
        outline.cubicTo(at(corner, 0, 0.86840701), at(corner, 0, 1.08849299), at(corner, 0, reach));
    }
    outline.closeSubpath();
    return outline;
}

} // namespace ContinuousCorners
