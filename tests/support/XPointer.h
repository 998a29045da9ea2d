#pragma once

#include "support/XTools.h"

#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cmath>

// The pointer of the X server the tests run on, moved and clicked with xdotool as a user would.
namespace XPointer {

// The server's pixel under a point of the widget. Qt counts in points, which are several pixels
// at a scale factor above 1; a screen's top left corner is the same number in both.
inline QPoint onServer(const QWidget &widget, QPoint point)
{
    const QPoint global = widget.mapToGlobal(point);
    const QScreen *screen = widget.screen();
    if (!screen) {
        return global;
    }
    const QPoint origin = screen->geometry().topLeft();
    const double ratio = screen->devicePixelRatio();
    const QPoint offset = global - origin;
    return origin + QPoint(int(std::lround(offset.x() * ratio)), int(std::lround(offset.y() * ratio)));
}

// A click of the first button at a point of the widget.
inline void click(const QWidget &widget, QPoint point)
{
    const QPoint at = onServer(widget, point);
    XTools::run(QStringLiteral("xdotool"),
                { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                  QStringLiteral("click"), QStringLiteral("1") });
}

// A click of the first button at the middle of the widget.
inline void click(const QWidget &widget)
{
    click(widget, widget.rect().center());
}

// A press of the first button at `from` in the widget, moved through a few points on the way to
// `to` as a hand moves, and released there.
inline void drag(const QWidget &widget, QPoint from, QPoint to)
{
    const QPoint start = onServer(widget, from);
    const QPoint end = onServer(widget, to);
    const auto at = [](QPoint point) { return QStringList { QString::number(point.x()), QString::number(point.y()) }; };
    XTools::run(QStringLiteral("xdotool"),
                QStringList { QStringLiteral("mousemove") } + at(start)
                    + QStringList { QStringLiteral("mousedown"), QStringLiteral("1") });
    for (int step = 1; step <= 4; ++step) {
        XTools::run(QStringLiteral("xdotool"), QStringList { QStringLiteral("mousemove") } + at(start + (end - start) * step / 4));
        QTest::qWait(30);
    }
    XTools::run(QStringLiteral("xdotool"), { QStringLiteral("mouseup"), QStringLiteral("1") });
}

} // namespace XPointer
