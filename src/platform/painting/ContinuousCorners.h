#pragma once

#include <QPainterPath>
#include <QRectF>

// The continuous rounded corner of the desktop design, which the toolkit here does not draw: its
// curve leaves each straight edge about 1.53 radii before the corner, where a quarter circle of
// the same radius would leave it one radius before, and its curvature grows from nothing, so the
// edge flows into the bend without a visible joint. Every shape drawn with continuous corners
// (cards, rows, swatches, clips, capsules and the app icon outline) is this one path.
namespace ContinuousCorners {

// How far before the corner, in radii, the curve leaves each edge.
constexpr double reach = 1.52866483;

// The radius a rectangle can take: one whose curves meet at most half way along its shorter side.
// A capsule's radius (half the shorter side) so becomes the radius whose two curves make each end
// one smooth bend.
double fittingRadius(const QRectF &rect, double radius);

// The rectangle with continuous corners of the radius, as fittingRadius lets it, wound clockwise
// on screen from the top edge; with no radius, the plain rectangle; for an empty rectangle,
// nothing.
QPainterPath roundedRect(const QRectF &rect, double radius);

} // namespace ContinuousCorners
