#include "platform/WindowManagerSupport.h"
#include "platform/x11/X11Support.h"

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
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t stateAtom = X11Support::atom(connection, "_NET_WM_STATE");
    // States set by others (Qt's "above" among them) are kept.
    constexpr uint32_t longest = 64;
    const auto reply = X11Support::reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, stateAtom, XCB_ATOM_ATOM, 0, longest), nullptr));
    std::vector<xcb_atom_t> states;
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t)));
    }
    for (const char *name :
         { "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" }) {
        const xcb_atom_t state = X11Support::atom(connection, name);
        if (std::find(states.cbegin(), states.cend(), state) == states.cend()) {
            states.push_back(state);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        X11Support::atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(connection);
}

} // namespace WindowManagerSupport
