#pragma once

#include <QPainterPath>
#include <QRectF>

// The continuous rounded corner of the desktop design, which the toolkit here does not draw: its
// curve leaves each straight edge about 1.53 radii before the corner, where a quarter circle of
// the same radius would leave it one radius before, and its curvature grows from nothing, so the
// edge flows into the bend without a visible joint. Every shape drawn with continuous corners
// (cards, rows, swatches, clips, capsules and the app icon outline) is this one path.
namespace ContinuousCorners {

// How far before the corner, in radii, the curve leaves each edge where there is room.
constexpr double reach = 1.52866483;

// How far from each corner, along both edges, the curve of a corner of that radius reaches: `reach`
// radii; in a rectangle with less room, half its shorter side, the corner then easing towards a
// quarter circle of a radius at most that half, so that a capsule's ends are half circles.
double extent(const QRectF &rect, double radius);

// The rectangle with continuous corners of the radius, wound clockwise on screen from the top
// edge; with no radius (zero, negative or not a number), the plain rectangle; for an empty
// rectangle, nothing.
QPainterPath roundedRect(const QRectF &rect, double radius);

} // namespace ContinuousCorners
