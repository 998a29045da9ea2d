#pragma once

#include "support/XTools.h"

#include <QWidget>

// The pointer of the X server the tests run on, moved and clicked with xdotool as a user would.
namespace XPointer {

// A click of the first button at the middle of the widget.
inline void click(const QWidget &widget)
{
    const QPoint at = widget.mapToGlobal(widget.rect().center());
    XTools::run(QStringLiteral("xdotool"),
                { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                  QStringLiteral("click"), QStringLiteral("1") });
}

} // namespace XPointer
