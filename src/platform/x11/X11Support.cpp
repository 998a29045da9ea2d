/*
 * Asks the X server for atoms, geometry, visuals and window manager abilities, and converts
 * between the server's pixels and Qt's coordinates. Each query that needs a reply waits for it on
 * the spot and has a fallback value when none comes. The conversions first pick a screen, then
 * keep its top-left corner fixed and scale only the offset from it by the screen's pixel ratio.
 */
#include "platform/x11/X11Support.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstring>

namespace X11Support {

namespace {

// Compares with native areas, as Qt's own geometry is too small here: a screen of 1920 × 1080
// points at ratio 2 covers 3840 × 2160 pixels, so x = 3000 is still on it. Null when there are no
// screens at all, which the callers check.
QScreen *screenAtNative(const QPoint &native)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (nativeGeometry(screen).contains(native)) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

QScreen *screenAtLogical(const QPoint &logical)
{
    QScreen *screen = QGuiApplication::screenAt(logical);
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int scaled(int value, double factor)
{
    return int(std::lround(value * factor));
}

} // namespace

// The connection stays Qt's: callers must not disconnect it.
xcb_connection_t *qtConnection()
{
    // A plain QCoreApplication (a tool or a test without windows) has no connection of its own.
    const auto *gui = qobject_cast<const QGuiApplication *>(QCoreApplication::instance());
    const auto *x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    // Read from the setup data received on connecting, so it costs no round trip; the connection
    // must be an established one.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

QRect desktopGeometry(xcb_connection_t *connection, const xcb_screen_t *screen)
{
    const auto geometry
        = reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, screen->root), nullptr));
    return geometry ? QRect(0, 0, geometry->width, geometry->height)
                    : QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 lets the server create an unknown name, so XCB_ATOM_NONE means the request failed, not
    // that the name is new.
    const auto answer = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString atomName(xcb_connection_t *connection, xcb_atom_t atom)
{
    const auto answer
        = reply(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!answer) {
        return {};
    }
    // The name in the reply has no terminating zero, so its length must be passed along.
    return QString::fromLatin1(xcb_get_atom_name_name(answer.get()),
                               xcb_get_atom_name_name_length(answer.get()));
}

bool hasArgbVisual(const xcb_screen_t *screen)
{
    if (!screen) {
        return false;
    }
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        if (depths.data->depth != 32) {
            continue;
        }
        // A server may list a depth without any visuals, so finding depth 32 alone is not enough.
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                return true;
            }
        }
    }
    return false;
}

QRect nativeGeometry(const QScreen *screen)
{
    const QRect g = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    return { g.topLeft(), QSize(scaled(g.width(), ratio), scaled(g.height(), ratio)) };
}

QRect toNative(const QRect &logical)
{
    // The whole rectangle takes the ratio of one screen, even where it reaches onto another. With
    // a screen at (1920, 0) and ratio 2, 300 × 200 at (2020, 50) has the offset (100, 50) and
    // becomes 600 × 400 at (2120, 100).
    const QScreen *screen = screenAtLogical(logical.center());
    if (!screen) {
        return logical;
    }
    const double ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QPoint offset = logical.topLeft() - origin;
    return { origin + QPoint(scaled(offset.x(), ratio), scaled(offset.y(), ratio)),
             QSize(scaled(logical.width(), ratio), scaled(logical.height(), ratio)) };
}

QRect toLogical(const QRect &native)
{
    const QScreen *screen = screenAtNative(native.center());
    if (!screen) {
        return native;
    }
    const double factor = 1 / screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QPoint offset = native.topLeft() - origin;
    // Position and size are rounded separately, so an odd width of 301 pixels at ratio 2 becomes
    // 151 points and does not convert back exactly.
    return { origin + QPoint(scaled(offset.x(), factor), scaled(offset.y(), factor)),
             QSize(scaled(native.width(), factor), scaled(native.height(), factor)) };
}

QPoint toLogical(const QPoint &native)
{
    const QScreen *screen = screenAtNative(native);
    if (!screen) {
        return native;
    }
    const double factor = 1 / screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QPoint offset = native - origin;
    return origin + QPoint(scaled(offset.x(), factor), scaled(offset.y(), factor));
}

QPointF toLogicalExactly(const QPoint &native)
{
    const QScreen *screen = screenAtNative(native);
    if (!screen) {
        return native;
    }
    const QPointF origin = screen->geometry().topLeft();
    // Divides without rounding: on a screen at (1920, 0) with ratio 2, pixel (2121, 100) gives
    // (2020.5, 50), where toLogical() gives x = 2021.
    return origin + QPointF(native - screen->geometry().topLeft()) / screen->devicePixelRatio();
}

QPoint toNative(const QPointF &logical)
{
    // The rounded point only chooses the screen. The offset below uses the exact one, so (2020.5,
    // 50) returns to pixel (2121, 100).
    const QScreen *screen = screenAtLogical(logical.toPoint());
    if (!screen) {
        return logical.toPoint();
    }
    const QPointF origin = screen->geometry().topLeft();
    const QPointF offset = (logical - origin) * screen->devicePixelRatio();
    return screen->geometry().topLeft() + QPoint(int(std::lround(offset.x())), int(std::lround(offset.y())));
}

bool supportsFullScreenAndMoves(xcb_connection_t *connection)
{
    const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t fullScreen = atom(connection, "_NET_WM_STATE_FULLSCREEN");
    const xcb_atom_t moveResize = atom(connection, "_NET_MOVERESIZE_WINDOW");
    // The list is a few hundred atoms at most; this asks for far more than any manager lists.
    constexpr uint32_t longest = 4096;
    const auto list = reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, rootWindow(connection), supported, XCB_ATOM_ATOM, 0, longest),
        nullptr));
    // A missing property still gets a reply, but with type none, so it ends here as well.
    if (!list || list->type != XCB_ATOM_ATOM || list->format != 32) {
        return false;
    }
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(list.get()));
    // The length comes in bytes: 1200 bytes hold 300 atoms.
    const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_atom_t));
    bool hasFullScreen = false;
    bool hasMoveResize = false;
    for (int index = 0; index < count; ++index) {
        hasFullScreen = hasFullScreen || atoms[index] == fullScreen;
        hasMoveResize = hasMoveResize || atoms[index] == moveResize;
    }
    return hasFullScreen && hasMoveResize;
}

} // namespace X11Support
