/*
 * Translates between a dock's rectangle, edge reservations measured from the whole desktop, and
 * the area those reservations leave on one display. QRect's right and bottom are the last column
 * and row inside it, so sizes and edges differ by one throughout. The conversions to and from
 * twelve numbers must keep the same field order.
 */
#include "model/dock/DockStrut.h"

#include <algorithm>

std::optional<DockStrut> DockStrut::forDock(const QRect &band, bool top, const QRect &desktop,
                                            const QList<QRect> &otherDisplays)
{
    const QRect within = band.intersected(desktop);
    if (within.isEmpty()) {
        return std::nullopt;
    }
    // The room runs to the desktop's edge, not to that of the dock's own display, because a strut
    // is measured from there. For a bottom dock it therefore covers a display lying below in the
    // same columns, and the check that follows then gives no strut.
    const QRect room = top
        ? QRect(QPoint(within.left(), desktop.top()), QPoint(within.right(), within.bottom()))
        : QRect(QPoint(within.left(), within.top()), QPoint(within.right(), desktop.bottom()));
    const bool takesFromOthers = std::any_of(otherDisplays.cbegin(), otherDisplays.cend(),
                                             [&](const QRect &display) { return display.intersects(room); });
    if (takesFromOthers) {
        return std::nullopt;
    }
    DockStrut strut;
    if (top) {
        // bottom() is the last row inside, hence the + 1: a band on rows 0 to 59 of a desktop
        // starting at 0 reserves 60.
        strut.top = uint32_t(within.bottom() + 1 - desktop.top());
        strut.topStartX = uint32_t(within.left() - desktop.left());
        strut.topEndX = uint32_t(within.right() - desktop.left());
    } else {
        strut.bottom = uint32_t(desktop.bottom() + 1 - within.top());
        strut.bottomStartX = uint32_t(within.left() - desktop.left());
        strut.bottomEndX = uint32_t(within.right() - desktop.left());
    }
    return strut;
}

QRect DockStrut::available(const QRect &display, const QRect &desktop, const QList<DockStrut> &struts)
{
    QRect area = display;
    const int x0 = desktop.left();
    const int y0 = desktop.top();
    const int width = desktop.width();
    const int height = desktop.height();
    // Each strut is tested against the full display, not the shrinking area, and edges move by min
    // or max. The result therefore does not depend on the list's order, and overlapping
    // reservations do not add up.
    for (const DockStrut &s : struts) {
        // Values beyond the desktop reserve all of it; clamping keeps the arithmetic in int.
        const int left = int(std::min<uint32_t>(s.left, uint32_t(width)));
        const int right = int(std::min<uint32_t>(s.right, uint32_t(width)));
        const int top = int(std::min<uint32_t>(s.top, uint32_t(height)));
        const int bottom = int(std::min<uint32_t>(s.bottom, uint32_t(height)));
        const auto span = [](uint32_t start, uint32_t end, int origin, int length) {
            const int first = origin + int(std::min<uint32_t>(start, uint32_t(length)));
            const int last = origin + int(std::min<uint32_t>(end, uint32_t(length)));
            return std::pair(first, last);
        };
        if (bottom > 0) {
            const auto [first, last] = span(s.bottomStartX, s.bottomEndX, x0, width);
            // Only a reservation that touches this display shortens it. On a desktop of rows 0 to
            // 1079, a bottom of 80 covers rows 1000 to 1079, so the area's last row becomes 999.
            if (display.intersects(
                    QRect(QPoint(first, y0 + height - bottom), QPoint(last, y0 + height - 1)))) {
                area.setBottom(std::min(area.bottom(), y0 + height - bottom - 1));
            }
        }
        if (top > 0) {
            const auto [first, last] = span(s.topStartX, s.topEndX, x0, width);
            if (display.intersects(QRect(QPoint(first, y0), QPoint(last, y0 + top - 1)))) {
                area.setTop(std::max(area.top(), y0 + top));
            }
        }
        if (left > 0) {
            const auto [first, last] = span(s.leftStartY, s.leftEndY, y0, height);
            if (display.intersects(QRect(QPoint(x0, first), QPoint(x0 + left - 1, last)))) {
                area.setLeft(std::max(area.left(), x0 + left));
            }
        }
        if (right > 0) {
            const auto [first, last] = span(s.rightStartY, s.rightEndY, y0, height);
            if (display.intersects(QRect(QPoint(x0 + width - right, first), QPoint(x0 + width - 1, last)))) {
                area.setRight(std::min(area.right(), x0 + width - right - 1));
            }
        }
    }
    return area;
}

std::array<uint32_t, 12> DockStrut::partial() const
{
    return { left,        right,     top,       bottom,  leftStartY,   leftEndY,
             rightStartY, rightEndY, topStartX, topEndX, bottomStartX, bottomEndX };
}

DockStrut DockStrut::fromPartial(const std::array<uint32_t, 12> &v)
{
    return { v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11] };
}

DockStrut DockStrut::fromEdges(uint32_t left, uint32_t right, uint32_t top, uint32_t bottom,
                               const QRect &desktop)
{
    // The ranges include their ends, so a width of 1920 ends at 1919. An empty desktop gives 0
    // instead of wrapping round to a huge unsigned value.
    const uint32_t lastX = uint32_t(std::max(desktop.width() - 1, 0));
    const uint32_t lastY = uint32_t(std::max(desktop.height() - 1, 0));
    return { left, right, top, bottom, 0, lastY, 0, lastY, 0, lastX, 0, lastX };
}
