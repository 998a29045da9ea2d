#include "platform/x11/X11DockWindowSystem.h"

#include "model/DockStrut.h"
#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"

#include <QGuiApplication>
#include <QList>
#include <QPolygonF>
#include <QScreen>
#include <QTransform>
#include <QWindow>
#include <cmath>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

using X11Support::atom;
using X11Support::qtConnection;

X11DockWindowSystem::X11DockWindowSystem(X11Connection &x, QObject *parent)
    : DockWindowSystem(parent)
{
    xcb_connection_t *const c = qtConnection();
    if (!c) {
        return;
    }
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    m_shapes = shape && shape->present;
    m_argb = X11Support::hasArgbVisual(xcb_setup_roots_iterator(xcb_get_setup(c)).data);
    if (x.isConnected()) {
        watchCompositor(x);
    }
}

void X11DockWindowSystem::watchCompositor(X11Connection &x)
{
    xcb_connection_t *const c = x.connection();
    // A compositing manager owns this selection for the screen it composites.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    // The version is agreed on before any other XFixes request.
    const auto version = X11Support::reply(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (xfixes && xfixes->present && version) {
        x.subscribe(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY, XCB_NONE, this,
                    [this, selection](const xcb_generic_event_t *event) {
                        const auto *notify
                            = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
                        if (notify->selection != selection) {
                            return;
                        }
                        // A destroyed owner window or a closed owner client leaves the selection
                        // without one.
                        setCompositorOwner(notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER
                                               ? notify->owner
                                               : XCB_NONE);
                    });
        xcb_xfixes_select_selection_input(c, x.root(), selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    } else {
        qCInfo(lcX11) << "the X server offers no XFixes: a compositor started later is not noticed";
    }
    const auto owner
        = X11Support::reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    m_compositing = m_argb && owner && owner->owner != XCB_NONE;
}

void X11DockWindowSystem::setCompositorOwner(xcb_window_t owner)
{
    const bool compositing = m_argb && owner != XCB_NONE;
    if (compositing == m_compositing) {
        return;
    }
    m_compositing = compositing;
    Q_EMIT compositingChanged();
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
        const QRect band = X11Support::toNative(reservation->band);
        QList<QRect> others;
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect area = X11Support::nativeGeometry(screen);
            if (!area.contains(band.center())) {
                others.append(area);
            }
        }
        strut = DockStrut::forDock(band, reservation->top, desktop, others);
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

void X11DockWindowSystem::setVisibleShape(QWindow *window, const std::optional<QPainterPath> &outline)
{
    if (!window) {
        return;
    }
    if (!outline) {
        setShape(window, XCB_SHAPE_SK_BOUNDING, std::nullopt);
        return;
    }
    // Traced in device pixels, so that a rounded corner is as fine as the screen allows.
    const double ratio = window->devicePixelRatio();
    QRegion region;
    for (const QPolygonF &polygon : QTransform::fromScale(ratio, ratio).map(*outline).toFillPolygons()) {
        region += QRegion(polygon.toPolygon(), Qt::WindingFill);
    }
    setShape(window, XCB_SHAPE_SK_BOUNDING, region);
}

void X11DockWindowSystem::setInputShape(QWindow *window, const std::optional<QRegion> &region)
{
    if (!window) {
        return;
    }
    if (!region) {
        setShape(window, XCB_SHAPE_SK_INPUT, std::nullopt);
        return;
    }
    const double ratio = window->devicePixelRatio();
    const auto at = [ratio](int v) { return int(std::lround(v * ratio)); };
    QRegion pixels;
    for (const QRect &r : *region) {
        pixels += QRect(QPoint(at(r.x()), at(r.y())),
                        QPoint(at(r.x() + r.width()) - 1, at(r.y() + r.height()) - 1));
    }
    setShape(window, XCB_SHAPE_SK_INPUT, pixels);
}

void X11DockWindowSystem::setShape(QWindow *window, uint8_t kind, const std::optional<QRegion> &region)
{
    xcb_connection_t *const c = qtConnection();
    if (!c || !m_shapes) {
        return;
    }
    const auto id = xcb_window_t(window->winId());
    if (!region) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, id, 0, 0, XCB_NONE);
    } else {
        QList<xcb_rectangle_t> rectangles;
        for (const QRect &r : *region) {
            rectangles.append({ int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()) });
        }
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             uint32_t(rectangles.size()), rectangles.constData());
    }
    xcb_flush(c);
}
