#pragma once

// What the running window manager lets the docks do with other programs' windows.
namespace WindowManagerSupport {

// The window manager announces both full-screen windows and moving windows on request
// (_NET_SUPPORTED lists _NET_WM_STATE_FULLSCREEN and _NET_MOVERESIZE_WINDOW), which hiding over
// full-screen windows and keeping windows clear of the dock need. Asks the server each time;
// false without an X server or a window manager that says so.
bool reportsFullScreenAndMoves();

} // namespace WindowManagerSupport
