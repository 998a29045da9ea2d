/*
 * Works out positions by plain arithmetic on the rectangles passed in; the functions share no
 * state and do not call each other. A larger y is lower on the screen. Where two limits conflict,
 * the one applied last wins, and that order differs between the functions.
 */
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
        // Flips only when the panel would overrun the visible bottom and the item sits in the
        // lower half. On an area from 0 to 1000, an item from 970 to 1000 with a 300 high panel
        // moves y from 1006 to 970 - 6 - 300 = 664.
        if (y + size.height() > visible->bottom() && item.center().y() > visible->center().y()) {
            y = item.top() - statusGap - size.height();
        }
    }
    return { x, y };
}

QPointF onboarding(const QRectF &visible, const QSizeF &size)
{
    const double x = visible.center().x() - 0.5 * size.width();
    // On an area from 0 to 1000, a 500 high window gets min(240, 60) = 60 and a 700 high one
    // min(40, 60) = 40.
    const double y = std::min(visible.bottom() - 260 - size.height(), visible.top() + 60);
    return { x, y };
}

QRectF freeArea(const QRectF &visible, const QList<QRectF> &docks)
{
    QRectF free = visible;
    for (const QRectF &dock : docks) {
        if (!dock.intersects(visible)) {
            continue;
        }
        QRectF cut = free;
        if (dock.center().y() > visible.center().y()) {
            cut.setBottom(std::min(cut.bottom(), dock.top()));
        } else {
            cut.setTop(std::max(cut.top(), dock.bottom()));
        }
        // Cuts add up in `free`, but the limit is half of the whole visible height, so the order
        // of the docks can matter. With a height of 1000, a bottom dock at 700 leaves 700; a top
        // dock ending at 250 would then leave 450 and is passed over.
        if (cut.height() >= visible.height() / 2) {
            free = cut;
        }
    }
    return free;
}

QRectF keptOnScreen(const QRectF &frame, const QSizeF &least, const QRectF &visible)
{
    const double width = std::max(std::min(frame.width(), visible.width()), least.width());
    const double height = std::max(std::min(frame.height(), visible.height()), least.height());
    // The lower bound last: the top left wins for a frame larger than the area.
    const double x = std::max(std::min(frame.x(), visible.right() - width), visible.left());
    const double y = std::max(std::min(frame.y(), visible.bottom() - height), visible.top());
    return { x, y, width, height };
}

} // namespace ShellPlacement
