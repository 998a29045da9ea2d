/*
 * Talks to the X server over Qt's own connection on behalf of windows of this app. Each function
 * fetches the connection anew and gives false, nothing or no effect when there is none, as on a
 * platform other than X11. Places are converted between Qt's logical coordinates and the server's
 * pixels on the way in and out.
 */
#include "platform/WindowManagerSupport.h"
#include "platform/x11/X11Support.h"

#include <QPoint>
#include <QWindow>
#include <algorithm>
#include <vector>
#include <xcb/xcb.h>

namespace WindowManagerSupport {

bool reportsFullScreenAndMoves()
{
    xcb_connection_t *connection = X11Support::qtConnection();
    if (!connection) {
        return false;
    }
    return X11Support::supportsFullScreenAndMoves(connection);
}

void showOnEveryWorkspace(QWindow *window)
{
    xcb_connection_t *connection = X11Support::qtConnection();
    if (!connection || !window) {
        return;
    }
    // winId() creates the native window if there is none yet, so the properties have a window to
    // go on.
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t stateAtom = X11Support::atom(connection, "_NET_WM_STATE");
    // States set by others (Qt's "above" among them) are kept.
    constexpr uint32_t longest = 64;
    const auto reply = X11Support::reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, stateAtom, XCB_ATOM_ATOM, 0, longest), nullptr));
    std::vector<xcb_atom_t> states;
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 12 bytes are three atoms.
        states.assign(atoms, atoms + xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t)));
    }
    for (const char *name :
         { "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" }) {
        const xcb_atom_t state = X11Support::atom(connection, name);
        if (std::find(states.cbegin(), states.cend(), state) == states.cend()) {
            states.push_back(state);
        }
    }
    // Replacing writes the whole list, which is why the states already there were read first.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    // EWMH's value for a window on all desktops.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        X11Support::atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(connection);
}

std::optional<QPointF> pointer()
{
    xcb_connection_t *connection = X11Support::qtConnection();
    if (!connection) {
        return std::nullopt;
    }
    const auto reply = X11Support::reply(xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, X11Support::rootWindow(connection)), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return X11Support::toLogicalExactly(QPoint(reply->root_x, reply->root_y));
}

bool moveTo(QWindow *window, const QPointF &topLeft)
{
    xcb_connection_t *connection = X11Support::qtConnection();
    if (!connection || !window) {
        return false;
    }
    const QPoint pixel = X11Support::toNative(topLeft);
    // A negative place keeps its bits through the cast: -10 goes out as 4294967286, and the server
    // reads it as -10 again.
    const uint32_t place[] = { uint32_t(pixel.x()), uint32_t(pixel.y()) };
    xcb_configure_window(connection, xcb_window_t(window->winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         place);
    xcb_flush(connection);
    // True says the request was sent; no answer is awaited.
    return true;
}

} // namespace WindowManagerSupport
