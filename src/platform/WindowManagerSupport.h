#pragma once

#include <QPointF>
#include <optional>

class QWindow;

// What the running window manager lets the docks do with other programs' windows, and what it is
// told of the program's own.
namespace WindowManagerSupport {

// The window manager announces both full-screen windows and moving windows on request
// (_NET_SUPPORTED lists _NET_WM_STATE_FULLSCREEN and _NET_MOVERESIZE_WINDOW), which hiding over
// full-screen windows and keeping windows clear of the dock need. Asks the server each time;
// false without an X server or a window manager that says so.
bool reportsFullScreenAndMoves();

// Asks that the window, not shown yet, appear on whichever workspace is current and stay out of
// task bars and pagers (_NET_WM_DESKTOP all, _NET_WM_STATE sticky, skip taskbar, skip pager).
// The window manager forgets this when the window is hidden: ask again before each showing.
// Nothing without an X server.
void showOnEveryWorkspace(QWindow *window);

// Where the pointer's hot spot is, in Qt's coordinates, to the server's pixel: where a screen has
// more than one pixel per point it lies between whole points on every other pixel, which Qt's own
// reading rounds away. Nothing without an X server.
std::optional<QPointF> pointer();

// Moves the window's top-left corner to a point in Qt's coordinates, to the server's pixel, where
// Qt moves windows to whole points only. False without an X server or a window.
bool moveTo(QWindow *window, const QPointF &topLeft);

} // namespace WindowManagerSupport
