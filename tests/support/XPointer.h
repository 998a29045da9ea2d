#pragma once

#include "support/XTools.h"

#include <QCoreApplication>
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

// Why a click on the widget could miss it now, or empty when it could not: its window still has a
// layout or a fitting of its size to do, or the X server does not yet show the window where Qt
// put it. A window that grows as its content arrives moves its controls after they are shown, and
// the server reports a click relative to the window as it stood.
inline QString notStill(const QWidget &widget)
{
    const QRect before(widget.mapToGlobal(QPoint()), widget.size());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    const QRect after(widget.mapToGlobal(QPoint()), widget.size());
    if (after != before) {
        QString said;
        QDebug(&said) << "moved from" << before << "to" << after;
        return said;
    }
    const QWidget &window = *widget.window();
    const QPoint qt = onServer(window, QPoint());
    const QPoint server = XTools::serverOrigin(quint32(window.winId()));
    if (server != qt) {
        QString said;
        QDebug(&said) << "the window is at" << server << "on the server, at" << qt << "for Qt";
        return said;
    }
    return {};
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
