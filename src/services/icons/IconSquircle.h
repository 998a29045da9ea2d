#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline of app icons: a rounded square whose corner radius is `cornerRatio` of the
// shorter side, with continuous corners whose curvature eases into the straight edges rather
// than quarter circles. Shaped icons and views that draw the outline use this one path.
namespace IconSquircle {

constexpr double cornerRatio = 0.2237;

// The outline filling `rect`, wound clockwise (on screen).
QPainterPath path(const QRectF &rect);

} // namespace IconSquircle
