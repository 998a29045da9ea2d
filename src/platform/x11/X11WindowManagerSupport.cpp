#include "platform/WindowManagerSupport.h"
#include "platform/x11/X11Support.h"

#include <xcb/xcb.h>

namespace WindowManagerSupport {

bool reportsFullScreenAndMoves()
{
    xcb_connection_t *connection = X11Support::qtConnection();
    if (!connection) {
        return false;
    }
    const xcb_atom_t supported = X11Support::atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t fullScreen = X11Support::atom(connection, "_NET_WM_STATE_FULLSCREEN");
    const xcb_atom_t moveResize = X11Support::atom(connection, "_NET_MOVERESIZE_WINDOW");
    // The list is a few hundred atoms at most; this asks for far more than any manager lists.
    constexpr uint32_t longest = 4096;
    const auto reply = X11Support::reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, X11Support::rootWindow(connection), supported,
                                                XCB_ATOM_ATOM, 0, longest),
                               nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) {
        return false;
    }
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    bool hasFullScreen = false;
    bool hasMoveResize = false;
    for (int index = 0; index < count; ++index) {
        hasFullScreen = hasFullScreen || atoms[index] == fullScreen;
        hasMoveResize = hasMoveResize || atoms[index] == moveResize;
    }
    return hasFullScreen && hasMoveResize;
}

} // namespace WindowManagerSupport
