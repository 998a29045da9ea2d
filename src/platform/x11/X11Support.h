#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <xcb/xcb.h>

class QScreen;

// Small helpers shared by the X11 facilities.
namespace X11Support {

// A reply or event freed with free().
template<typename T>
using Reply = std::unique_ptr<T, void (*)(void *)>;

template<typename T>
Reply<T> reply(T *value)
{
    return Reply<T>(value, std::free);
}

// Qt's own connection to the X server; null when the application does not run on X11.
xcb_connection_t *qtConnection();
// The first screen's root window of a connection.
xcb_window_t rootWindow(xcb_connection_t *connection);
// The whole desktop (an X screen) in the server's pixels as it is now: its root window's size,
// which RANDR changes while the size in the connection's setup stays as it was; that one when the
// server does not answer.
QRect desktopGeometry(xcb_connection_t *connection, const xcb_screen_t *screen);
xcb_atom_t atom(xcb_connection_t *connection, const char *name);
QString atomName(xcb_connection_t *connection, xcb_atom_t atom);
// The screen offers a true-colour visual of depth 32, which windows with an alpha channel need.
bool hasArgbVisual(const xcb_screen_t *screen);

// A screen's area in the server's pixels: Qt keeps a screen's top-left corner where the server
// has it and divides the rest by the screen's pixel ratio.
QRect nativeGeometry(const QScreen *screen);
// Between the server's pixels and Qt's coordinates, by the screen that holds the point or the
// rectangle's centre (the primary screen when none does).
QRect toNative(const QRect &logical);
QRect toLogical(const QRect &native);
QPoint toLogical(const QPoint &native);
// The same, to the server's pixel: a point in Qt's coordinates between whole points where a screen
// has more than one pixel per point, and back.
QPointF toLogicalExactly(const QPoint &native);
QPoint toNative(const QPointF &logical);

// The window manager announces full-screen windows and moves on request (_NET_SUPPORTED lists
// _NET_WM_STATE_FULLSCREEN and _NET_MOVERESIZE_WINDOW); false without one.
bool supportsFullScreenAndMoves(xcb_connection_t *connection);

} // namespace X11Support
