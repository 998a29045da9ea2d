#pragma once

#include <QRect>
#include <QRectF>

class QPainter;

// Where a painter's rectangle lands on its device, in whole pixels. At a fractional scale a
// rectangle in points mostly ends inside a pixel; two pieces that meet there both cover that
// pixel in part, and a translucent surface shows a darker or lighter line where they meet. Pieces
// placed on whole device pixels meet without one.
namespace DevicePixels {

// The device pixels the rectangle covers, each edge rounded to the nearest pixel boundary.
QRect onDevice(const QPainter &painter, const QRectF &rect);

// The rectangle, in the painter's coordinates, that covers exactly these device pixels.
QRectF fromDevice(const QPainter &painter, const QRect &pixels);

} // namespace DevicePixels
