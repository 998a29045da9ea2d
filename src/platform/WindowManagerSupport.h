#pragma once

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

} // namespace WindowManagerSupport
