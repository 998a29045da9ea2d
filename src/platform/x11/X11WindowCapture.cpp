/*
 * Describes windows for capture and reads their pixels from the X server. Listing runs over the
 * shared connection: the place and state requests go out in one batch, and their replies are
 * joined to what the client list already told. Pictures come from a grabber, which turns an area
 * of the frame into root coordinates, finds the top-level window around its target, reads the part
 * on the screen and then pads or scales it. The grabber works from the frame its last description
 * found, so describing again before a grab is what lets it follow a moved window.
 */
#include "platform/x11/X11WindowCapture.h"

#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace {

// The atoms a window's description reads, interned on the connection that reads it.
struct CaptureAtoms
{
    // The order of these fields is the order of the names in intern(), which fills them by
    // position; a new atom has to go to the same place in both and in the returned list.
    xcb_atom_t pid = XCB_ATOM_NONE;
    xcb_atom_t name = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t hidden = XCB_ATOM_NONE;
    xcb_atom_t fullScreen = XCB_ATOM_NONE;

    static CaptureAtoms intern(xcb_connection_t *connection)
    {
        const char *const names[] = { "_NET_WM_PID",
                                      "_NET_WM_NAME",
                                      "UTF8_STRING",
                                      "_NET_FRAME_EXTENTS",
                                      "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN",
                                      "_NET_WM_STATE_FULLSCREEN" };
        constexpr int count = int(std::size(names));
        xcb_intern_atom_cookie_t cookies[count];
        // Requests first and replies afterwards, so the seven names cost one round trip. The 0
        // asks the server to create an atom that does not exist yet.
        for (int i = 0; i < count; ++i) {
            cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[i])), names[i]);
        }
        xcb_atom_t values[count];
        for (int i = 0; i < count; ++i) {
            const auto interned = X11Support::reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
            values[i] = interned ? interned->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        return { values[0], values[1], values[2], values[3], values[4], values[5], values[6] };
    }
};

// The requests for a window's place and state, sent together so they cost one round trip.
struct CapturePlaceCookies
{
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t extents;
    xcb_get_property_cookie_t state;

    static CapturePlaceCookies send(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window,
                                    const CaptureAtoms &atoms)
    {
        // The window's point (0, 0) translated to the root gives its place on the screen whatever
        // its parent is, while GetGeometry gives a position relative to the parent. Property
        // lengths count 32-bit units: 4 for the four extents, 64 for up to 64 states.
        return { xcb_get_window_attributes(connection, window), xcb_get_geometry(connection, window),
                 xcb_translate_coordinates(connection, window, root, 0, 0),
                 xcb_get_property(connection, 0, window, atoms.frameExtents, XCB_ATOM_CARDINAL, 0, 4),
                 xcb_get_property(connection, 0, window, atoms.state, XCB_ATOM_ATOM, 0, 64) };
    }

    // Fills the frame and whether the window shows; false when the window is gone.
    bool read(xcb_connection_t *connection, const CaptureAtoms &atoms, CapturedWindow &window) const
    {
        // The replies are all collected before any is judged, so a vanished window leaves none
        // waiting in the connection's queue. A cookie yields its reply once, so read() runs once
        // for each send().
        const auto attributesReply
            = X11Support::reply(xcb_get_window_attributes_reply(connection, attributes, nullptr));
        const auto geometryReply = X11Support::reply(xcb_get_geometry_reply(connection, geometry, nullptr));
        const auto originReply
            = X11Support::reply(xcb_translate_coordinates_reply(connection, origin, nullptr));
        const auto extentsReply = X11Support::reply(xcb_get_property_reply(connection, extents, nullptr));
        const auto stateReply = X11Support::reply(xcb_get_property_reply(connection, state, nullptr));
        if (!attributesReply || !geometryReply || !originReply) {
            return false;
        }
        // left, right, top, bottom: what the window manager draws around the window.
        uint32_t frame[4] = { 0, 0, 0, 0 };
        // A missing or short property leaves the four sides at zero, which makes the frame the
        // bare window. The length is in bytes, so four values need 16.
        if (extentsReply && extentsReply->format == 32
            && xcb_get_property_value_length(extentsReply.get()) >= int(sizeof frame)) {
            std::memcpy(frame, xcb_get_property_value(extentsReply.get()), sizeof frame);
        }
        // Extents beyond any screen come only from a confused window manager.
        for (uint32_t &side : frame) {
            side = std::min<uint32_t>(side, 4096);
        }
        bool hidden = false;
        bool fullScreen = false;
        if (stateReply && stateReply->format == 32) {
            const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(stateReply.get()));
            const int count = xcb_get_property_value_length(stateReply.get()) / 4;
            hidden = std::find(states, states + count, atoms.hidden) != states + count;
            fullScreen = std::find(states, states + count, atoms.fullScreen) != states + count;
        }
        // A client at (100, 130) of 800 by 600 with extents 2, 2, 30, 2 gets the frame (98, 100)
        // of 804 by 632: left and top move the corner, and both sides of each axis add to the
        // size.
        window.frame = QRect(originReply->dst_x - int(frame[0]), originReply->dst_y - int(frame[2]),
                             geometryReply->width + int(frame[0] + frame[1]),
                             geometryReply->height + int(frame[2] + frame[3]));
        // A window can be mapped and still carry the hidden state, so both are asked before it
        // counts as shown.
        window.onScreen = attributesReply->map_state == XCB_MAP_STATE_VIEWABLE && !hidden;
        window.minimized = hidden;
        window.fullScreen = fullScreen;
        return true;
    }
};

// The title, empty when the window's is; nothing when neither name is there as text.
std::optional<QString> captureTitle(const xcb_get_property_reply_t *netName, const xcb_get_property_reply_t *wmName,
                                    const CaptureAtoms &atoms)
{
    const auto text = [](const xcb_get_property_reply_t *value) {
        return QByteArray(static_cast<const char *>(xcb_get_property_value(value)),
                          std::max(xcb_get_property_value_length(value), 0));
    };
    // The type is checked as well as the format, since a property of another type comes back with
    // its own type and no value.
    const bool named = netName && netName->format == 8 && netName->type == atoms.utf8;
    if (named) {
        const QString title = QString::fromUtf8(text(netName));
        // An empty _NET_WM_NAME gives way to WM_NAME, but it still counts as readable: if WM_NAME
        // is not text either, the result is an empty title and not nothing.
        if (!title.isEmpty()) {
            return title;
        }
    }
    if (wmName && wmName->format == 8) {
        return wmName->type == atoms.utf8 ? QString::fromUtf8(text(wmName))
                                          : QString::fromLatin1(text(wmName));
    }
    return named ? std::optional(QString()) : std::nullopt;
}

// One window's process, title, frame and state, read in one round trip; nothing once it is gone.
std::optional<CapturedWindow> describeWindow(xcb_connection_t *connection, xcb_window_t root, xcb_window_t id,
                                             const CaptureAtoms &atoms)
{
    // The pid, both names and the place are requested before the first reply is awaited; waiting
    // in between would add a round trip.
    const xcb_get_property_cookie_t pidCookie
        = xcb_get_property(connection, 0, id, atoms.pid, XCB_ATOM_CARDINAL, 0, 1);
    const xcb_get_property_cookie_t netNameCookie
        = xcb_get_property(connection, 0, id, atoms.name, atoms.utf8, 0, 1024);
    const xcb_get_property_cookie_t wmNameCookie
        = xcb_get_property(connection, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    const CapturePlaceCookies place = CapturePlaceCookies::send(connection, root, id, atoms);

    CapturedWindow window;
    window.id = id;
    const auto pid = X11Support::reply(xcb_get_property_reply(connection, pidCookie, nullptr));
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4) {
        const uint32_t value = *static_cast<const uint32_t *>(xcb_get_property_value(pid.get()));
        // A value of 0 or above the signed 32-bit maximum is no usable process id, and window.pid
        // then keeps its default.
        if (value > 0 && value <= uint32_t(std::numeric_limits<qint32>::max())) {
            window.pid = qint32(value);
        }
    }
    const auto netName = X11Support::reply(xcb_get_property_reply(connection, netNameCookie, nullptr));
    const auto wmName = X11Support::reply(xcb_get_property_reply(connection, wmNameCookie, nullptr));
    const std::optional<QString> title = captureTitle(netName.get(), wmName.get(), atoms);
    // The title is empty both when the window's is and when it could not be read; titleReadable
    // tells the two apart.
    window.title = title.value_or(QString());
    window.titleReadable = title.has_value();
    if (!place.read(connection, atoms, window)) {
        return std::nullopt;
    }
    return window;
}

// A segment of shared memory the X server writes pictures into (MIT-SHM).
struct CaptureSharedMemory
{
    bool offered = false;
    xcb_shm_seg_t segment = 0;
    void *address = nullptr;
    qsizetype bytes = 0;

    static bool isOffered(xcb_connection_t *connection)
    {
        // xcb owns this cached reply, so it must not be freed.
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_shm_id);
        if (!extension || !extension->present) {
            return false;
        }
        const auto version = X11Support::reply(
            xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
        return bool(version);
    }

    // A segment of at least `wanted` bytes in place of the one there was; false (and no more
    // tries) when the server cannot reach it, as for a display on another machine.
    bool attach(xcb_connection_t *connection, qsizetype wanted)
    {
        // The old segment goes first, so after a failure nothing is attached and bytes is 0.
        detach(connection);
        const int id = ::shmget(IPC_PRIVATE, size_t(wanted), IPC_CREAT | 0600);
        if (id < 0) {
            offered = false;
            return false;
        }
        void *const mapped = ::shmat(id, nullptr, 0);
        // shmat reports failure as -1 and not as null. The id is removed by hand here, as a System
        // V segment otherwise outlives the process.
        if (mapped == reinterpret_cast<void *>(-1)) {
            ::shmctl(id, IPC_RMID, nullptr);
            offered = false;
            return false;
        }
        const xcb_shm_seg_t candidate = xcb_generate_id(connection);
        // The checked request waits for the server's verdict: a null result means success, an
        // error means the server could not attach.
        const auto refused = X11Support::reply(
            xcb_request_check(connection, xcb_shm_attach_checked(connection, candidate, uint32_t(id), 0)));
        // Removed once both sides hold it: it goes when the last of them lets go.
        ::shmctl(id, IPC_RMID, nullptr);
        // The segment is already marked for removal, so dropping our mapping is enough to free it.
        if (refused) {
            ::shmdt(mapped);
            offered = false;
            return false;
        }
        // Stored only after both sides have attached, so a set address means the server knows the
        // segment too.
        segment = candidate;
        address = mapped;
        bytes = wanted;
        return true;
    }

    void detach(xcb_connection_t *connection)
    {
        if (!address) {
            return;
        }
        // The server is told before our side unmaps, and the flush sends that at once rather than
        // with some later request.
        xcb_shm_detach(connection, segment);
        xcb_flush(connection);
        ::shmdt(address);
        address = nullptr;
        bytes = 0;
    }
};

// Reads one window on a connection of its own, on the thread that made it.
class X11WindowGrabber : public WindowGrabber
{
public:
    X11WindowGrabber(const QByteArray &display, xcb_window_t window)
        : m_connection(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr))
        , m_window(window)
    {
        // xcb_connect returns an object even when it fails, so the error is asked for separately
        // and the destructor still has something to disconnect. After a failure m_readable stays
        // false.
        if (xcb_connection_has_error(m_connection)) {
            qCWarning(lcX11) << "window capture could not reach the X server";
            return;
        }
        m_root = X11Support::rootWindow(m_connection);
        m_atoms = CaptureAtoms::intern(m_connection);
        m_shared.offered = CaptureSharedMemory::isOffered(m_connection);
        // Pictures are read as 32-bit pixels of the root's depth.
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
             xcb_format_next(&formats)) {
            // Depth 24 stored in 32 bits, least significant byte first, is the layout that copies
            // into Format_RGB32 on a little-endian machine without converting pixels. Without such
            // a format m_readable stays false and isValid() refuses.
            if (formats.data->depth == 24 && formats.data->bits_per_pixel == 32) {
                m_readable = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
            }
        }
    }

    ~X11WindowGrabber() override
    {
        // The segment is released while the connection that names it is still open.
        m_shared.detach(m_connection);
        xcb_disconnect(m_connection);
    }

    // A connection can fail at any time and xcb then keeps the error for good, so describe() and
    // grab() ask this anew each time.
    bool isValid() const override { return !xcb_connection_has_error(m_connection) && m_readable; }

    std::optional<CapturedWindow> describe() override
    {
        if (!isValid()) {
            return std::nullopt;
        }
        std::optional<CapturedWindow> window = describeWindow(m_connection, m_root, m_window, m_atoms);
        if (window) {
            m_frame = window->frame;
        }
        return window;
    }

    // The area counts from the frame's top left corner, and size is that of the picture returned.
    // Only a grabber that has no frame yet describes the window here; otherwise the frame may be
    // older than the window's present place.
    QImage grab(const QRect &area, const QSize &size) override
    {
        if (!isValid() || area.isEmpty() || size.isEmpty() || (m_frame.isNull() && !describe())) {
            return {};
        }
        // The top-level window holds the frame the window manager draws, and the window in it.
        if (!m_topLevel || m_topLevelFrame != m_frame) {
            if (!findTopLevel()) {
                return {};
            }
        }
        // Take a whole frame at (-100, 50) of 800 by 600 on a 1920 by 1080 screen, with a
        // top-level window of the same rectangle: wanted is that rectangle, and readable is (0,
        // 50) of 700 by 600. The read starts 100 pixels into the window, and the part lands 100
        // pixels into a black picture.
        const QRect wanted = area.translated(m_frame.topLeft());
        // GetImage reads only what lies on the screen, so a window partly off it is read in part.
        const QRect readable = wanted.intersected(m_topLevelArea).intersected(m_screenArea);
        // Wholly off the screen is an answer and not a failure: it gives black of the requested
        // size, where a failed read gives a null image.
        if (readable.isEmpty()) {
            QImage black(size, QImage::Format_RGB32);
            black.fill(Qt::black);
            return black;
        }
        const QPoint from = readable.topLeft() - m_topLevelArea.topLeft();
        const QImage read = readShared(from, readable.size());
        QImage part = read.isNull() ? readThroughSocket(from, readable.size()) : read;
        if (part.isNull()) {
            // Forgotten so that the next grab walks the tree again, in case the window manager has
            // given the window another parent.
            m_topLevel = XCB_NONE;
            return {};
        }
        if (readable != wanted) {
            QImage whole(area.size(), QImage::Format_RGB32);
            whole.fill(Qt::black);
            QPainter painter(&whole);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(readable.topLeft() - wanted.topLeft(), opaque(part));
            painter.end();
            part = whole;
        }
        if (part.size() == size) {
            // A picture of its own: the shared memory is read again at the next beat.
            return opaque(part.copy());
        }
        // Smooth scaling of a picture without alpha writes opaque pixels.
        return part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

private:
    // The server leaves the padding byte of each pixel as it likes; a picture has no alpha.
    static QImage opaque(QImage picture)
    {
        // The picture is passed by value, and scanLine() first detaches from shared or read-only
        // pixels, so neither the caller's image nor the shared segment is written to.
        for (int row = 0; row < picture.height(); ++row) {
            auto *line = reinterpret_cast<uint32_t *>(picture.scanLine(row));
            for (int x = 0; x < picture.width(); ++x) {
                line[x] |= 0xff000000u;
            }
        }
        return picture;
    }

    // Through the X server's shared memory, when it offers it: the server writes the pixels
    // straight into our memory. The picture shares that memory until the next read.
    QImage readShared(const QPoint &from, const QSize &size)
    {
        // Four bytes a pixel, so 800 by 600 needs 1,920,000 bytes. A segment that is large enough
        // is used again; a new one is made only for a larger picture.
        const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
        if (!m_shared.offered || (bytes > m_shared.bytes && !m_shared.attach(m_connection, bytes))) {
            return {};
        }
        const auto image = X11Support::reply(xcb_shm_get_image_reply(
            m_connection,
            xcb_shm_get_image(m_connection, m_topLevel, int16_t(from.x()), int16_t(from.y()),
                              uint16_t(size.width()), uint16_t(size.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              m_shared.segment, 0),
            nullptr));
        // The null image sends grab() on to readThroughSocket().
        if (!image || image->depth < 24) {
            return {};
        }
        // Built from const data, the image neither owns nor writes the segment, and attach() or
        // detach() takes the pixels away from under it.
        return QImage(static_cast<const uchar *>(m_shared.address), size.width(), size.height(),
                      size.width() * 4, QImage::Format_RGB32);
    }

    // Here the pixels arrive inside the reply, which is freed on return, so they are copied into
    // an image that owns them.
    QImage readThroughSocket(const QPoint &from, const QSize &size)
    {
        const auto image = X11Support::reply(xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_topLevel, int16_t(from.x()),
                          int16_t(from.y()), uint16_t(size.width()), uint16_t(size.height()), ~0u),
            nullptr));
        const int stride = size.width() * 4;
        // The length check keeps the row copies below inside the reply.
        if (!image || image->depth < 24 || xcb_get_image_data_length(image.get()) < stride * size.height()) {
            return {};
        }
        QImage picture(size, QImage::Format_RGB32);
        const uchar *data = xcb_get_image_data(image.get());
        for (int row = 0; row < size.height(); ++row) {
            std::memcpy(picture.scanLine(row), data + qsizetype(row) * stride, size_t(stride));
        }
        return picture;
    }

    // Climbs from the window to the ancestor directly below the root: with a frame window around
    // the client that is the frame, without one the window itself. The members change only once
    // all replies have come, so a failure leaves the earlier values whole.
    bool findTopLevel()
    {
        xcb_window_t current = m_window;
        // A step costs a round trip, and the limit bounds how long the walk can take.
        for (int depth = 0; depth < 16; ++depth) {
            const auto tree = X11Support::reply(
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
            if (!tree) {
                return false;
            }
            if (tree->parent == m_root || tree->parent == XCB_NONE) {
                break;
            }
            current = tree->parent;
        }
        const xcb_get_geometry_cookie_t screenCookie = xcb_get_geometry(m_connection, m_root);
        const auto geometry = X11Support::reply(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, current), nullptr));
        const auto origin = X11Support::reply(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, current, m_root, 0, 0), nullptr));
        const auto screen = X11Support::reply(xcb_get_geometry_reply(m_connection, screenCookie, nullptr));
        if (!geometry || !origin || !screen) {
            return false;
        }
        m_topLevel = current;
        m_topLevelArea = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        m_screenArea = QRect(0, 0, screen->width, screen->height);
        // Marks which frame these areas belong to; grab() compares it and walks again after a move
        // or resize that a description has noticed.
        m_topLevelFrame = m_frame;
        return true;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    xcb_window_t m_root = XCB_NONE;
    CaptureAtoms m_atoms;
    bool m_readable = false;
    // The frame as the latest description found it.
    QRect m_frame;
    // XCB_NONE means not found yet, or dropped after a failed read.
    xcb_window_t m_topLevel = XCB_NONE;
    QRect m_topLevelArea;
    QRect m_topLevelFrame;
    // The root window: the whole screen, in its coordinates.
    QRect m_screenArea;
    CaptureSharedMemory m_shared;
};

} // namespace

X11WindowCapture::X11WindowCapture(X11Connection &x, QString display)
    : m_x(x)
    , m_display(display.toLocal8Bit())
{
}

bool X11WindowCapture::isAvailable() const
{
    return m_x.isConnected();
}

QList<CapturedWindow> X11WindowCapture::windows()
{
    return describe(m_x, X11ClientList::read(m_x));
}

QList<CapturedWindow> X11WindowCapture::describe(X11Connection &x,
                                                 const QList<X11ClientList::Window> &clients)
{
    if (clients.isEmpty() || !x.isConnected()) {
        return {};
    }
    xcb_connection_t *const connection = x.connection();
    const CaptureAtoms atoms = CaptureAtoms::intern(connection);
    QList<CapturePlaceCookies> cookies;
    cookies.reserve(clients.size());
    for (const X11ClientList::Window &client : clients) {
        // Cookie i belongs to client i, here and in the loop that reads, so both lists have to
        // keep the same order.
        cookies.append(CapturePlaceCookies::send(connection, x.root(), client.window, atoms));
    }
    QList<CapturedWindow> windows;
    windows.reserve(clients.size());
    for (qsizetype i = 0; i < clients.size(); ++i) {
        const X11ClientList::Window &client = clients.at(i);
        CapturedWindow window;
        window.id = client.window;
        window.pid = client.pid > 0 ? client.pid : -1;
        window.title = client.title;
        window.titleReadable = client.titleReadable;
        window.instanceName = client.instance;
        window.className = client.className;
        // A window that closed since the list was read is left out, so the result can be shorter
        // than the clients given.
        if (cookies.at(i).read(connection, atoms, window)) {
            windows.append(window);
        }
    }
    return windows;
}

// Bottom to top, as EWMH defines it. There is no falling back on the plain client list, whose
// order says nothing of what lies on top; without a stacking list the result is empty.
QList<quint32> X11WindowCapture::stackingOrder()
{
    xcb_ewmh_connection_t *const ewmh = m_x.isConnected() ? m_x.ewmh() : nullptr;
    if (!ewmh) {
        return {};
    }
    xcb_ewmh_get_windows_reply_t stacking {};
    if (!xcb_ewmh_get_client_list_stacking_reply(
            ewmh, xcb_ewmh_get_client_list_stacking(ewmh, m_x.screenNumber()), &stacking, nullptr)) {
        return {};
    }
    const QList<quint32> order(stacking.windows, stacking.windows + stacking.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&stacking);
    return order;
}

bool X11WindowCapture::keepsCoveredPictures() const
{
    if (!m_x.isConnected()) {
        return false;
    }
    xcb_connection_t *const connection = m_x.connection();
    // The selection is named after the screen, such as _NET_WM_CM_S0 for screen 0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(m_x.screenNumber());
    // The 1 asks only for an existing atom: a name that nobody has interned can have no owner, and
    // looking should not create it.
    const auto atom = X11Support::reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    const auto owner = X11Support::reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

std::optional<CapturedWindow> X11WindowCapture::window(quint32 id)
{
    if (!m_x.isConnected()) {
        return std::nullopt;
    }
    // The atoms are interned anew on each call, which adds a round trip; for many windows
    // describe() does it once.
    return describeWindow(m_x.connection(), m_x.root(), id, CaptureAtoms::intern(m_x.connection()));
}

std::unique_ptr<WindowGrabber> X11WindowCapture::grabber(quint32 window) const
{
    // The grabber connects as it is constructed, on the calling thread, and an object comes back
    // even if that fails; its isValid() tells.
    return std::make_unique<X11WindowGrabber>(m_display, window);
}
