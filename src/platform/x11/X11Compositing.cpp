/*
 * Tells whether the X server's first screen is composited: it must pass the ARGB visual check and
 * its compositing selection must have an owner. Without an X connection the answer is yes.
 */
#include "platform/Compositing.h"
#include "platform/x11/X11Support.h"

bool Compositing::running()
{
    xcb_connection_t *const c = X11Support::qtConnection();
    if (!c) {
        return true;
    }
    if (!X11Support::hasArgbVisual(xcb_setup_roots_iterator(xcb_get_setup(c)).data)) {
        return false;
    }
    // A compositing manager owns this selection for the screen it composites.
    const xcb_atom_t selection = X11Support::atom(c, "_NET_WM_CM_S0");
    const auto owner
        = X11Support::reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}
