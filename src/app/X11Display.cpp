/*
 * Opens a trial connection to the X server and closes it again, turning a failure into a sentence
 * for the user.
 */
#include "app/X11Display.h"

#include <xcb/xcb.h>

std::optional<QString> X11Display::unreachable()
{
    const QByteArray display = qgetenv("DISPLAY");
    const QString hint
        = QStringLiteral(" Start it in an X11 session, or in a Wayland session with XWayland.");
    if (display.isEmpty()) {
        return QStringLiteral("Halvorn needs an X11 display, and DISPLAY is not set.") + hint;
    }
    // xcb_connect reports failure inside the object it returns, not as null, so the error is read
    // before xcb_disconnect frees it.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed) {
        return QStringLiteral("Halvorn needs an X11 display, and the display \"%1\" could not be opened.")
                   .arg(QString::fromLocal8Bit(display))
            + hint;
    }
    return std::nullopt;
}
