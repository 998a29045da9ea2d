#include "platform/x11/X11DesktopColormap.h"

#include "platform/x11/X11Support.h"

#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

void share(QWindow *window)
{
    xcb_connection_t *const c = X11Support::qtConnection();
    if (!c || !window->handle()) {
        return;
    }
    const xcb_screen_t *const screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto id = xcb_window_t(window->winId());
    // The window is not mapped yet: the window manager has not seen it, and the server answers
    // at once.
    const auto attributes
        = X11Support::reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (!attributes || attributes->visual != screen->root_visual
        || attributes->colormap == screen->default_colormap) {
        return;
    }
    const uint32_t colormap = screen->default_colormap;
    xcb_change_window_attributes(c, id, XCB_CW_COLORMAP, &colormap);
}

} // namespace

X11DesktopColormap::X11DesktopColormap(QObject *parent)
    : QObject(parent)
{
}

bool X11DesktopColormap::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::PlatformSurface
        && static_cast<const QPlatformSurfaceEvent *>(event)->surfaceEventType()
            == QPlatformSurfaceEvent::SurfaceCreated) {
        auto *window = qobject_cast<QWindow *>(watched);
        // Another program's window, taken in, is left as it is.
        if (window && !window->parent() && window->type() != Qt::ForeignWindow) {
            share(window);
        }
    }
    return false;
}
