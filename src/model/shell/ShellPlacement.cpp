#include "model/shell/ShellPlacement.h"

#include <algorithm>

namespace ShellPlacement {

QPointF commandBar(const QRectF &visible, const QSizeF &size)
{
    return { visible.center().x() - 0.5 * size.width(), visible.top() + visible.height() / 3 };
}

QPointF statusPanel(const QRectF &item, const QSizeF &size, const std::optional<QRectF> &visible)
{
    double x = item.center().x() - 0.5 * size.width();
    double y = item.bottom() + statusGap;
    if (visible) {
        x = std::min(std::max(x, visible->left() + margin), visible->right() - size.width() - margin);
        if (y + size.height() > visible->bottom() && item.center().y() > visible->center().y()) {
            y = item.top() - statusGap - size.height();
        }
    }
    return { x, y };
}

QPointF onboarding(const QRectF &visible, const QSizeF &size)
{
    const double x = visible.center().x() - 0.5 * size.width();
    const double y = std::min(visible.bottom() - 260 - size.height(), visible.top() + 60);
    return { x, y };
}

} // namespace ShellPlacement
