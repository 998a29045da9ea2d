#pragma once

#include "support/XTools.h"

#include <QWidget>

// The pointer of the X server the tests run on, moved and clicked with xdotool as a user would.
namespace XPointer {

// A click of the first button at a point of the widget.
inline void click(const QWidget &widget, QPoint point)
{
    const QPoint at = widget.mapToGlobal(point);
    XTools::run(QStringLiteral("xdotool"),
                { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                  QStringLiteral("click"), QStringLiteral("1") });
}

// A click of the first button at the middle of the widget.
inline void click(const QWidget &widget)
{
    click(widget, widget.rect().center());
}

} // namespace XPointer
