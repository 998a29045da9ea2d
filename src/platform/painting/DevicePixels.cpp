/*
 * Maps rectangles between a painter's coordinates and whole device pixels, both ways through its
 * device transform.
 */
#include "platform/painting/DevicePixels.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace DevicePixels {

QRect onDevice(const QPainter &painter, const QRectF &rect)
{
    const QRectF mapped = painter.deviceTransform().mapRect(rect);
    const auto edge
        = [](double at) { return std::isfinite(at) ? int(std::lround(std::clamp(at, -1e9, 1e9))) : 0; };
    // This constructor takes an inclusive bottom-right corner: edges at 10.4 and 20.6 round to 10
    // and 21, covering pixels 10 to 20.
    return QRect(QPoint(edge(mapped.left()), edge(mapped.top())),
                 QPoint(edge(mapped.right()) - 1, edge(mapped.bottom()) - 1));
}

QRectF fromDevice(const QPainter &painter, const QRect &pixels)
{
    return painter.deviceTransform().inverted().mapRect(QRectF(pixels));
}

} // namespace DevicePixels
