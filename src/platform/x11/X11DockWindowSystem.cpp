#include "platform/x11/X11DockWindowSystem.h"

#include "model/DockStrut.h"
#include "platform/x11/X11Support.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <xcb/shape.h>

using X11Support::atom;
using X11Support::qtConnection;

X11DockWindowSystem::X11DockWindowSystem()
{
    if (xcb_connection_t *const c = qtConnection()) {
        const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
        m_shapes = shape && shape->present;
    }
}

bool X11DockWindowSystem::compositing() const
{
    xcb_connection_t *const c = qtConnection();
    if (!c) {
        return false;
    }
    // A compositing manager owns this selection for the screen it composites.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
    const auto owner
        = X11Support::reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

void X11DockWindowSystem::prepare(QWindow *window)
{
    xcb_connection_t *const c = qtConnection();
    if (!c || !window) {
        return;
    }
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    const xcb_atom_t states[]
        = { atom(c, "_NET_WM_STATE_STICKY"), atom(c, "_NET_WM_STATE_ABOVE"),
            atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER") };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 4, states);
    // On every desktop.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(c);
}

void X11DockWindowSystem::reserve(QWindow *window, const std::optional<DockReservation> &reservation)
{
    xcb_connection_t *const c = qtConnection();
    if (!c || !window) {
        return;
    }
    std::optional<DockStrut> strut;
    if (reservation) {
        const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const QRect desktop(0, 0, root->width_in_pixels, root->height_in_pixels);
        const QRect dock = X11Support::toNative(reservation->dock);
        QList<QRect> others;
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect area = X11Support::nativeGeometry(screen);
            if (!area.contains(dock.center())) {
                others.append(area);
            }
        }
        strut = DockStrut::forDock(dock, reservation->top, desktop, others);
    }
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t partialAtom = atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t strutAtom = atom(c, "_NET_WM_STRUT");
    if (strut) {
        const std::array<uint32_t, 12> partial = strut->partial();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, partialAtom, XCB_ATOM_CARDINAL, 32, 12,
                            partial.data());
        // Window managers that predate the partial form read the first four numbers.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, strutAtom, XCB_ATOM_CARDINAL, 32, 4,
                            partial.data());
    } else {
        xcb_delete_property(c, id, partialAtom);
        xcb_delete_property(c, id, strutAtom);
    }
    xcb_flush(c);
}

void X11DockWindowSystem::setVisibleShape(QWindow *window, const std::optional<QRegion> &region)
{
    setShape(window, XCB_SHAPE_SK_BOUNDING, region);
}

void X11DockWindowSystem::setInputShape(QWindow *window, const std::optional<QRegion> &region)
{
    setShape(window, XCB_SHAPE_SK_INPUT, region);
}

void X11DockWindowSystem::setShape(QWindow *window, uint8_t kind, const std::optional<QRegion> &region)
{
    xcb_connection_t *const c = qtConnection();
    if (!c || !window || !m_shapes) {
        return;
    }
    const auto id = xcb_window_t(window->winId());
    if (!region) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, id, 0, 0, XCB_NONE);
    } else {
        const double ratio = window->devicePixelRatio();
        QList<xcb_rectangle_t> rectangles;
        for (const QRect &r : *region) {
            const auto at = [ratio](int v) { return int(std::lround(v * ratio)); };
            const int x = at(r.x());
            const int y = at(r.y());
            rectangles.append({ int16_t(x), int16_t(y), uint16_t(at(r.x() + r.width()) - x),
                                uint16_t(at(r.y() + r.height()) - y) });
        }
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             uint32_t(rectangles.size()), rectangles.constData());
    }
    xcb_flush(c);
}
