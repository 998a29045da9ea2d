#include "services/icons/IconSquircle.h"

#include <algorithm>

namespace {

// Each continuous corner starts this many radii before the corner along both edges and is
// made of three cubic curves with a short straight piece after the first, a well-known
// approximation of the continuous rounded-corner curve.
constexpr double cornerReach = 1.52866483;

} // namespace

QPainterPath IconSquircle::path(const QRectF &rect)
{
    QPainterPath outline;
    const QRectF r = rect.normalized();
    if (r.isEmpty()) {
        return outline;
    }
    const double shorter = std::min(r.width(), r.height());
    // A radius too large for the rectangle would make the corners overlap.
    const double radius = std::min(cornerRatio * shorter, shorter / 2 / cornerReach);

    // The path runs clockwise through the corners in this order. `sx` and `sy` turn offsets
    // from a corner into the rectangle.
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
    const auto at = [radius](const Corner &corner, double along, double in) {
        // A point of the corner in radii from it: `along` back along the edge the path
        // arrives on, `in` away from that edge; the axes swap on corners reached vertically.
        const double dx = corner.horizontalFirst ? along : in;
        const double dy = corner.horizontalFirst ? in : along;
        return QPointF(corner.origin.x() + corner.sx * dx * radius,
                       corner.origin.y() + corner.sy * dy * radius);
    };

    outline.moveTo(at(corners[3], 0, cornerReach));
    for (const Corner &corner : corners) {
        outline.lineTo(at(corner, cornerReach, 0));
        outline.cubicTo(at(corner, 1.08849323, 0), at(corner, 0.86840689, 0),
                        at(corner, 0.66993427, 0.06549600));
        outline.lineTo(at(corner, 0.63149399, 0.07491100));
        outline.cubicTo(at(corner, 0.37282392, 0.16905899), at(corner, 0.16906013, 0.37282401),
                        at(corner, 0.07491176, 0.63149399));
        outline.cubicTo(at(corner, 0, 0.86840701), at(corner, 0, 1.08849299), at(corner, 0, cornerReach));
    }
    outline.closeSubpath();
    return outline;
}
