/*
 * Gives dock windows what Qt has no call for: window manager hints, reserved room at a screen
 * edge, visible and input shapes, and images put straight onto the window. Two connections share
 * the work: requests about Qt's windows go out on Qt's own, while m_x delivers the events that
 * tell of a compositor or of a resized root window. Reservations are remembered per window, so
 * that remeasure() can work their struts out again when the screens or the desktop change. Without
 * Qt's X11 connection the public calls do nothing, and imageFormat() answers Format_Invalid.
 */
#include "platform/x11/X11DockWindowSystem.h"

#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"

#include <QGuiApplication>
#include <QList>
#include <QPolygonF>
#include <QScreen>
#include <QSysInfo>
#include <QTransform>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

using X11Support::atom;
using X11Support::qtConnection;

namespace {

// Searches the visuals of all depths on all screens. The result points into the setup data, which
// lives as long as the connection and is not freed.
const xcb_visualtype_t *dockVisualType(const xcb_setup_t *setup, xcb_visualid_t id)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id) {
                    return visuals.data;
                }
            }
        }
    }
    return nullptr;
}

// The depth alone does not tell how a pixel is stored: 24 bits of colour may take 24 or 32. A
// depth the server does not list gives 0, which the caller's comparison with 32 turns down.
uint8_t dockBitsPerPixel(const xcb_setup_t *setup, uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) {
            return formats.data->bits_per_pixel;
        }
    }
    return 0;
}

} // namespace

X11DockWindowSystem::X11DockWindowSystem(X11Connection &x, QObject *parent)
    : DockWindowSystem(parent)
    , m_x(x)
    , m_connection(qtConnection())
{
    xcb_connection_t *const c = m_connection;
    if (!c) {
        return;
    }
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    m_shapes = shape && shape->present;
    // Must be known before watchCompositor(), which counts a compositor only where there is a
    // visual with an alpha channel.
    m_argb = X11Support::hasArgbVisual(xcb_setup_roots_iterator(xcb_get_setup(c)).data);
    if (x.isConnected()) {
        watchCompositor(x);
        // RANDR resizes the root window; the screens Qt reports need not change with it.
        x.subscribe(XCB_CONFIGURE_NOTIFY, x.root(), this,
                    [this](const xcb_generic_event_t *) { remeasure(); });
        // Taken back in the destructor, with m_watchingSize remembering that it was asked for.
        x.selectEvents(x.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        m_watchingSize = true;
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watchScreen(screen);
        remeasure();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &X11DockWindowSystem::remeasure);
    // Screens that exist already raise no screenAdded.
    for (QScreen *screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
}

X11DockWindowSystem::~X11DockWindowSystem()
{
    if (m_watchingSize && m_x.isConnected()) {
        m_x.deselectEvents(m_x.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
    // Asked for afresh instead of taken from m_connection; when there is none any more, the
    // contexts are left alone.
    xcb_connection_t *const c = qtConnection();
    if (!c) {
        return;
    }
    // Graphics contexts are held by the server for the whole connection, which outlives this
    // object when Qt goes on running.
    for (const auto &[depth, context] : m_contexts) {
        xcb_free_gc(c, context);
    }
    xcb_flush(c);
}

// Follows the compositor's selection in a fixed order: subscribe, ask for the events, and only
// then read the present owner. Read first, an owner that changed before the events were asked for
// would go unnoticed.
void X11DockWindowSystem::watchCompositor(X11Connection &x)
{
    xcb_connection_t *const c = x.connection();
    // A compositing manager owns this selection for the screen it composites.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    // The version is agreed on before any other XFixes request.
    const auto version = X11Support::reply(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    // The server assigns an extension's event numbers when it starts, so the type is the
    // extension's first event plus the offset of this one.
    if (xfixes && xfixes->present && version) {
        x.subscribe(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY, XCB_NONE, this,
                    [this, selection](const xcb_generic_event_t *event) {
                        const auto *notify
                            = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
                        // The same event type also reports other selections, if someone on this
                        // connection asked for them.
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
    // Set directly, without the signal: this runs within the constructor, before anyone can have
    // connected to it.
    m_compositing = m_argb && owner && owner->owner != XCB_NONE;
}

void X11DockWindowSystem::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &X11DockWindowSystem::remeasure);
}

// Tells listeners only when the answer changes. One compositor replacing another directly moves
// the selection from one window to the next, compositing stays true and no signal goes out.
// Without an ARGB visual it stays false whoever owns the selection.
void X11DockWindowSystem::setCompositorOwner(xcb_window_t owner)
{
    const bool compositing = m_argb && owner != XCB_NONE;
    if (compositing == m_compositing) {
        return;
    }
    m_compositing = compositing;
    Q_EMIT compositingChanged();
}

// Meant for a window not yet mapped: under EWMH the window manager takes the state and desktop
// from these properties when the window is mapped, and later changes are requested with client
// messages instead. winId() creates the native window if there is none yet.
void X11DockWindowSystem::prepare(QWindow *window)
{
    xcb_connection_t *const c = m_connection;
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
    // Replaces the whole list of states; the count of 4 must match the array.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 4, states);
    // On every desktop.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(c);
}

// Keeps one entry per window, which a further call overwrites and an empty reservation removes.
// The reservation is stored along with its strut, because remeasure() needs the band itself to
// work out a new one.
void X11DockWindowSystem::reserve(QWindow *window, const std::optional<DockReservation> &reservation)
{
    if (!m_connection || !window) {
        return;
    }
    const auto found = m_reserved.find(window);
    if (!reservation) {
        if (found != m_reserved.end()) {
            // Otherwise a later reservation would add a second handler for the same window.
            disconnect(found->second.destroyed);
            m_reserved.erase(found);
        }
        // Done even when no entry was found, so the properties are gone in either case.
        writeStrut(window, std::nullopt);
        return;
    }
    // There may be no strut for a reservation; the properties are then deleted, but the entry
    // stays, so that remeasure() can try again with another screen layout.
    const std::optional<DockStrut> strut = strutFor(*reservation, desktop());
    if (found == m_reserved.end()) {
        // remeasure() writes through the stored window pointers, so an entry must go with its
        // window. By the time destroyed is emitted, the pointer is good only as a key.
        m_reserved.emplace(window,
                           Reserved { *reservation, strut,
                                      connect(window, &QObject::destroyed, this,
                                              [this, window] { m_reserved.erase(window); }) });
    } else {
        found->second.reservation = *reservation;
        found->second.strut = strut;
    }
    writeStrut(window, strut);
}

// Needs m_connection; both callers check it first.
QRect X11DockWindowSystem::desktop() const
{
    return X11Support::desktopGeometry(m_connection,
                                       xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data);
}

// Turns the band into native pixels and gathers the screens it is not on, for DockStrut to take
// into account. With two 1920x1080 screens side by side at scale 1, a band 1920 wide and 80 high
// at (0, 1000) has its centre at (959, 1039): the left screen contains it, and only the right one
// joins the others.
std::optional<DockStrut> X11DockWindowSystem::strutFor(const DockReservation &reservation,
                                                       const QRect &desktop)
{
    const QRect band = X11Support::toNative(reservation.band);
    QList<QRect> others;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = X11Support::nativeGeometry(screen);
        // The centre decides, so a band that reaches slightly over its screen's edge still belongs
        // to that screen. Mirrored screens both contain it, and neither is listed.
        if (!area.contains(band.center())) {
            others.append(area);
        }
    }
    return DockStrut::forDock(band, reservation.top, desktop, others);
}

// Sets or deletes both strut properties together, so that a window manager finds the same answer
// in whichever it reads. The caller has checked the connection and the window.
void X11DockWindowSystem::writeStrut(QWindow *window, const std::optional<DockStrut> &strut)
{
    xcb_connection_t *const c = m_connection;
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

// EWMH counts a strut from the edge of the whole desktop, so it can go stale while the dock stays
// put. A bottom band 80 high that ends at y 1080 takes 80 on a desktop 1080 high, but 440 once the
// desktop is 1440 high. The band is used as last given to reserve().
void X11DockWindowSystem::remeasure()
{
    if (!m_connection || m_reserved.empty()) {
        return;
    }
    const QRect desktop = this->desktop();
    for (auto &[window, entry] : m_reserved) {
        const std::optional<DockStrut> strut = strutFor(entry.reservation, desktop);
        // One change of layout can arrive as several signals; the comparison keeps repeats from
        // rewriting the property, which would have the window manager look at it again.
        if (strut != entry.strut) {
            entry.strut = strut;
            writeStrut(window, strut);
        }
    }
}

// Cuts the window's bounding shape to the outline, given in logical coordinates. No outline
// restores the full rectangle, while an empty path leaves nothing of the window visible.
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
    // Scaled before toPolygon() rounds to whole numbers: at ratio 2 an edge at 10.5 lands on pixel
    // 21, where rounding first would give 11 and then 22.
    for (const QPolygonF &polygon : QTransform::fromScale(ratio, ratio).map(*outline).toFillPolygons()) {
        region += QRegion(polygon.toPolygon(), Qt::WindingFill);
    }
    setShape(window, XCB_SHAPE_SK_BOUNDING, region);
}

// Limits where the window takes the pointer. No region restores the default, while an empty one
// lets every click through to what lies below.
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
        // Edges are rounded, not widths, so neighbouring rectangles stay neighbours. At ratio 1.5,
        // x 1 with width 1 covers pixel 2, and x 2 with width 1 covers pixels 3 to 4; a rounded
        // width of 2 would make the first overlap the second. The 1 is taken off because QRect
        // includes its bottom right corner.
        pixels += QRect(QPoint(at(r.x()), at(r.y())),
                        QPoint(at(r.x() + r.width()) - 1, at(r.y() + r.height()) - 1));
    }
    setShape(window, XCB_SHAPE_SK_INPUT, pixels);
}

// Sends one kind of shape, in device pixels from the window's origin. Without the Shape extension
// the window keeps its full rectangle.
void X11DockWindowSystem::setShape(QWindow *window, uint8_t kind, const std::optional<QRegion> &region)
{
    xcb_connection_t *const c = m_connection;
    if (!c || !m_shapes) {
        return;
    }
    const auto id = xcb_window_t(window->winId());
    if (!region) {
        // A mask of XCB_NONE removes the shape, which is not the same as an empty one.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, id, 0, 0, XCB_NONE);
    } else {
        QList<xcb_rectangle_t> rectangles;
        for (const QRect &r : *region) {
            rectangles.append({ int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()) });
        }
        // Zero rectangles make an empty shape. Unsorted promises the server nothing about their
        // order, so it holds for any region.
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             uint32_t(rectangles.size()), rectangles.constData());
    }
    xcb_flush(c);
}

// Tells which QImage format has the very bytes the window's pixels have on the server, so that
// putImage() can send them unconverted; Format_Invalid means there is none.
QImage::Format X11DockWindowSystem::imageFormat(QWindow *window)
{
    xcb_connection_t *const c = m_connection;
    if (!c || !window || QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        return QImage::Format_Invalid;
    }
    const xcb_setup_t *setup = xcb_get_setup(c);
    // QImage keeps a 32-bit pixel as one number in the machine's byte order. The bytes match only
    // if the server also expects the lowest first, as the check above asks of this machine.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return QImage::Format_Invalid;
    }
    const auto id = xcb_window_t(window->winId());
    // Both asked before either answer is awaited: one round trip.
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(c, id);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(c, id);
    const auto attributes = X11Support::reply(xcb_get_window_attributes_reply(c, attributesAsked, nullptr));
    const auto geometry = X11Support::reply(xcb_get_geometry_reply(c, geometryAsked, nullptr));
    if (!attributes || !geometry) {
        return QImage::Format_Invalid;
    }
    // Qt's own layouts of a pixel in 32 bits, blue in the lowest byte.
    const xcb_visualtype_t *visual = dockVisualType(setup, attributes->visual);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xff0000
        || visual->green_mask != 0xff00 || visual->blue_mask != 0xff
        || dockBitsPerPixel(setup, geometry->depth) != 32) {
        return QImage::Format_Invalid;
    }
    // Both layouts have colour in the same place; at depth 32 the top byte is alpha, at 24 it is
    // unused.
    switch (geometry->depth) {
    case 32:
        return QImage::Format_ARGB32_Premultiplied;
    case 24:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_Invalid;
    }
}

// Puts the images in list order, so a later one covers an earlier one where they overlap.
// Positions are device pixels within the window.
void X11DockWindowSystem::putImages(QWindow *window, const QList<PlacedImage> &images)
{
    xcb_connection_t *const c = m_connection;
    if (!c || !window || images.isEmpty()) {
        return;
    }
    for (const PlacedImage &placed : images) {
        putImage(c, xcb_window_t(window->winId()), placed.image, placed.at);
    }
    // One write to the server for all of them.
    xcb_flush(c);
}

void X11DockWindowSystem::putImage(xcb_connection_t *c, xcb_window_t id, const QImage &image,
                                   const QPoint &at)
{
    // Besides having nothing to draw, a null image has width 0, which would make the division by
    // the line length below a division by zero.
    if (image.isNull()) {
        return;
    }
    // The server refuses an image whose depth differs from the window's, so images should be in
    // the format imageFormat() gave for that window.
    uint8_t depth = 0;
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        depth = 32;
    } else if (image.format() == QImage::Format_RGB32) {
        depth = 24;
    } else {
        qCWarning(lcX11) << "an image of format" << image.format() << "cannot be put on a window";
        return;
    }
    // Positions travel as signed 16-bit numbers, where 40000 would turn into -25536. An image that
    // starts outside this range or is larger is left out whole.
    constexpr int limit = std::numeric_limits<int16_t>::max();
    if (at.x() < -limit || at.y() < -limit || at.x() > limit || at.y() > limit || image.width() > limit
        || image.height() > limit) {
        return;
    }
    const xcb_gcontext_t context = graphicsContext(c, id, depth);
    // A request holds as many whole lines as the server takes; lines of 32-bit pixels meet any
    // scanline pad.
    const auto line = size_t(image.width()) * 4;
    // The server states its limit in units of four bytes: 65535 units are 262140 bytes, and 262116
    // remain after the 24-byte header.
    const size_t room = size_t(xcb_get_maximum_request_length(c)) * 4 - sizeof(xcb_put_image_request_t);
    // With that room, an image 1000 pixels wide has lines of 4000 bytes and fits 65 to a request,
    // so 200 lines go out as 65, 65, 65 and 5. At least one line is taken, or the loop would never
    // advance.
    const int lines = int(std::max<size_t>(1, room / line));
    for (int y = 0; y < image.height(); y += lines) {
        const int count = std::min(lines, image.height() - y);
        // Each line of the request follows the previous one; Qt's lines may be longer.
        const uint8_t *data = image.constScanLine(y);
        // Declared outside the condition because data may point into it until the request is made;
        // xcb has copied or written the bytes when the call returns.
        QByteArray packed;
        if (size_t(image.bytesPerLine()) != line) {
            packed.resize(qsizetype(line) * count);
            for (int row = 0; row < count; ++row) {
                std::memcpy(packed.data() + qsizetype(line) * row, image.constScanLine(y + row), line);
            }
            data = reinterpret_cast<const uint8_t *>(packed.constData());
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, context, uint16_t(image.width()), uint16_t(count),
                      int16_t(at.x()), int16_t(at.y() + y), 0, depth, uint32_t(line * size_t(count)), data);
    }
}

// A context can be used with any window of the same root and depth, so one per depth is made on
// first use and kept until the destructor frees it. The window given serves only to create it.
xcb_gcontext_t X11DockWindowSystem::graphicsContext(xcb_connection_t *c, xcb_window_t window, uint8_t depth)
{
    const auto found = m_contexts.find(depth);
    if (found != m_contexts.end()) {
        return found->second;
    }
    const xcb_gcontext_t context = xcb_generate_id(c);
    // Keeps the server from sending exposure events for copies made with this context.
    const uint32_t noExposures = 0;
    xcb_create_gc(c, context, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    m_contexts.emplace(depth, context);
    return context;
}
