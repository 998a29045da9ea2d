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
    return X11Support::supportsFullScreenAndMoves(connection);
}

} // namespace WindowManagerSupport
