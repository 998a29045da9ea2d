#include "model/shell/WidgetPanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace WidgetPanelPlacement {

double openingHeight(double fitting)
{
    if (!std::isfinite(fitting)) {
        return minimumHeight;
    }
    return std::min(std::max(fitting, minimumHeight), maximumHeight);
}

std::optional<double> fittedHeight(double fitting, double visibleHeight)
{
    if (!std::isfinite(fitting)) {
        return std::nullopt;
    }
    const double room
        = std::isfinite(visibleHeight) ? std::max(minimumHeight, visibleHeight - screenRoom) : maximumHeight;
    return std::min({ std::max(fitting, minimumHeight), maximumHeight, room });
}

QPointF clamped(const QPointF &origin, const QSizeF &size, const QRectF &visible)
{
    // The lower bound first, so that the upper bound wins for an oversized panel.
    const double x = std::min(std::max(origin.x(), visible.left() + margin),
                              visible.left() + visible.width() - size.width() - margin);
    const double y = std::min(std::max(origin.y(), visible.top() + margin),
                              visible.top() + visible.height() - size.height() - margin);
    return { x, y };
}

QPointF origin(const QPointF &pointer, const QSizeF &size, const QRectF &visible, bool topDock)
{
    const double x = pointer.x() - 0.5 * size.width();
    // y-up: the visible frame's top edge is its y plus its height.
    const double y = topDock ? visible.top() + visible.height() - size.height() - belowTop
                             : std::max(visible.top(), pointer.y() + abovePointer);
    return clamped({ x, y }, size, visible);
}

QPointF refitted(const QRectF &frame, double height, const QRectF &visible)
{
    // y-up: a frame's y is its bottom edge, which stays.
    return clamped(frame.topLeft(), QSizeF(frame.width(), height), visible);
}

} // namespace WidgetPanelPlacement
