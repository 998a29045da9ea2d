#include "ui/settings/LayoutDiagram.h"

#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

namespace LayoutDiagram {

void draw(QPainter &painter, const QRectF &frame, DockLayout layout, ColorScheme scheme, bool selected)
{
    const QColor ink = selected ? QColor(Qt::white) : ThemeColor::primary().resolve(scheme);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The screen, with the menu bar along its top.
    const QRectF screen = frame.adjusted(2, 3, -2, -3);
    QColor outline = ink;
    outline.setAlphaF(0.55);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(screen, 2.5, 2.5);
    QColor faint = ink;
    faint.setAlphaF(0.25);
    painter.fillRect(QRectF(screen.left() + 1, screen.top() + 1, screen.width() - 2, 2), faint);

    // The system dock, where the layout keeps it, and this dock.
    const double barWidth = screen.width() * 0.55;
    const double barHeight = 3;
    const double centre = screen.center().x();
    const QRectF bottomBar(centre - barWidth / 2, screen.bottom() - barHeight - 2, barWidth, barHeight);
    const QRectF raisedBar = bottomBar.translated(0, -barHeight - 2);
    const QRectF topBar(centre - barWidth / 2, screen.top() + 5, barWidth, barHeight);
    const QRectF smallSystem(centre - barWidth / 3, screen.bottom() - barHeight - 2, barWidth * 2 / 3, barHeight);

    QColor dock = ink;
    QColor system = ink;
    system.setAlphaF(0.3);
    QColor hidden = ink;
    hidden.setAlphaF(0.45);
    auto bar = [&painter](const QRectF &rect, const QColor &color, bool dashed) {
        if (dashed) {
            painter.setPen(QPen(color, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
        }
        painter.drawRoundedRect(rect, 1.5, 1.5);
    };

    switch (layout) {
    case DockLayout::swap:
        bar(bottomBar, dock, false);
        bar(raisedBar, system, true);
        break;
    case DockLayout::revealBottom:
        bar(smallSystem, system, false);
        bar(raisedBar, hidden, true);
        break;
    case DockLayout::fixed:
        bar(smallSystem, system, false);
        bar(raisedBar, dock, false);
        break;
    case DockLayout::revealTop:
        bar(smallSystem, system, false);
        bar(topBar, hidden, true);
        break;
    case DockLayout::replace:
        bar(bottomBar, dock, false);
        break;
    case DockLayout::replaceAutoHide:
        bar(bottomBar, hidden, true);
        break;
    case DockLayout::floating: {
        bar(smallSystem, system, false);
        const QRectF floating(centre - barWidth / 3, screen.center().y() - 1, barWidth * 2 / 3, barHeight);
        bar(floating, dock, false);
        break;
    }
    }
    painter.restore();
}

} // namespace LayoutDiagram
