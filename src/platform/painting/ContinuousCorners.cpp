#include "platform/painting/ContinuousCorners.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// A point of a corner, in lengths from the corner: `along` back along the edge the path arrives on,
// `in` away from that edge.
struct Local
{
    double along;
    double in;
};

// One cubic curve of a corner, after a straight piece to `from` where it does not start where the
// curve before it ended.
struct Cubic
{
    Local first;
    Local second;
    Local end;
    std::optional<Local> from = std::nullopt;
};

// A corner's curve from where it leaves the edge the path arrives on to where it meets the next
// one: its start and its three curves.
struct CornerCurve
{
    Local start;
    Cubic curves[3];
};

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// The well-known fit of the continuous corner where it has room: three cubic curves with a short
// straight piece after the first, in radii.
CornerCurve roomyCorner(double radius)
{
    const auto at = [radius](double along, double in) { return Local { along * radius, in * radius }; };
    CornerCurve corner;
    corner.start = at(ContinuousCorners::reach, 0);
    corner.curves[0] = { at(1.08849323, 0), at(0.86840689, 0), at(0.66993427, 0.06549600) };
    corner.curves[1] = { at(0.37282392, 0.16905899), at(0.16906013, 0.37282401), at(0.07491176, 0.63149399),
                         at(0.63149399, 0.07491100) };
    corner.curves[2] = { at(0, 0.86840701), at(0, 1.08849299), at(0, ContinuousCorners::reach) };
    return corner;
}

// Where the room is less: a quarter circle's middle part with curves easing into both edges,
// `smoothing` (0 to reach - 1) saying how much of the circle gives way to them, reaching `extent`
// along each edge. With no smoothing it is the quarter circle itself. Each easing curve has its
// two handles on its edge, `a` and `a + b` in from where it leaves it, and meets the circle `c`
// further along and `d` in from the edge, along the circle's tangent there.
CornerCurve easedCorner(double radius, double smoothing, double extent)
{
    const double arc = 90 * (1 - smoothing);
    const double arcChord = std::sin(radians(arc / 2)) * radius * std::numbers::sqrt2;
    const double alpha = (90 - arc) / 2;
    const double beta = 45 * smoothing;
    const double c = radius * std::tan(radians(alpha / 2)) * std::cos(radians(beta));
    const double d = c * std::tan(radians(beta));
    const double b = (extent - arcChord - c - d) / 3;
    const double a = 2 * b;

    CornerCurve corner;
    corner.start = { extent, 0 };
    const Local arcStart { extent - a - b - c, d };
    const Local arcEnd { d, extent - a - b - c };
    corner.curves[0] = { { extent - a, 0 }, { extent - a - b, 0 }, arcStart };
    // The arc about the corner's circle, as one cubic curve: its control points lie along the
    // tangents at its ends, 4/3 tan(arc / 4) radii out.
    const double handle = 4.0 / 3 * std::tan(radians(arc / 4)) * radius;
    const auto tangent = [radius](const Local &point) {
        // Perpendicular to the radius, turned the way the path runs: towards the next edge.
        const double da = point.along - radius;
        const double di = point.in - radius;
        const double length = std::hypot(da, di);
        return Local { di / length, -da / length };
    };
    const Local leaving = tangent(arcStart);
    const Local arriving = tangent(arcEnd);
    corner.curves[1] = { { arcStart.along + handle * leaving.along, arcStart.in + handle * leaving.in },
                         { arcEnd.along - handle * arriving.along, arcEnd.in - handle * arriving.in },
                         arcEnd };
    corner.curves[2] = { { 0, extent - a - b }, { 0, extent - a }, { 0, extent } };
    return corner;
}

} // namespace

namespace ContinuousCorners {

double extent(const QRectF &rect, double radius)
{
    if (!std::isfinite(radius) || radius <= 0) {
        return 0;
    }
    const QRectF r = rect.normalized();
    return std::min(reach * radius, std::min(r.width(), r.height()) / 2);
}

QPainterPath roundedRect(const QRectF &rect, double radius)
{
    QPainterPath outline;
    const QRectF r = rect.normalized();
    if (r.isEmpty()) {
        return outline;
    }
    const double reached = extent(r, radius);
    if (reached <= 0) {
        outline.addRect(r);
        return outline;
    }
    CornerCurve corner;
    if (reached >= reach * radius) {
        corner = roomyCorner(radius);
    } else {
        // Half the shorter side is all the room there is: the radius is held to it and the
        // smoothing gives way, down to none for a capsule.
        const double held = std::min(radius, reached);
        corner = easedCorner(held, std::clamp(reached / held - 1, 0.0, reach - 1), reached);
    }

    // The path runs clockwise through the corners in this order. `sx` and `sy` turn offsets from
    // a corner into the rectangle; the axes swap on corners reached along a vertical edge.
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
    const auto at = [](const Corner &place, const Local &point) {
        const double dx = place.horizontalFirst ? point.along : point.in;
        const double dy = place.horizontalFirst ? point.in : point.along;
        return QPointF(place.origin.x() + place.sx * dx, place.origin.y() + place.sy * dy);
    };

    outline.moveTo(at(corners[3], corner.curves[2].end));
    for (const Corner &place : corners) {
        outline.lineTo(at(place, corner.start));
        for (const Cubic &curve : corner.curves) {
            if (curve.from) {
                outline.lineTo(at(place, *curve.from));
            }
            outline.cubicTo(at(place, curve.first), at(place, curve.second), at(place, curve.end));
        }
    }
    outline.closeSubpath();
    return outline;
}

} // namespace ContinuousCorners
