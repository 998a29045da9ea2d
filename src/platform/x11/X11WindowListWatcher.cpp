#include "platform/x11/X11WindowListWatcher.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"
#include "platform/x11/X11WindowCapture.h"

#include <QCoreApplication>

namespace {

// Moves, resizes, showing, hiding and, for a listed window, being put in a frame. The window
// manager moves and hides the frame it put a window in, some of them (animating a window that
// is minimised or restored) without a word to the window itself.
constexpr uint32_t structureEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Frames within frames go no deeper than this.
constexpr int deepestFrame = 8;

} // namespace

X11WindowListWatcher::X11WindowListWatcher() = default;

X11WindowListWatcher::~X11WindowListWatcher()
{
    if (!m_x || !m_x->isConnected()) {
        return;
    }
    for (auto known = m_known.cbegin(); known != m_known.cend(); ++known) {
        m_x->deselectEvents(known.key(), structureEvents);
    }
    for (auto frame = m_framed.cbegin(); frame != m_framed.cend(); ++frame) {
        m_x->deselectEvents(frame.key(), structureEvents);
    }
}

void X11WindowListWatcher::start(X11Connection &x)
{
    xcb_ewmh_connection_t *const ewmh = x.ewmh();
    if (!ewmh) {
        return;
    }
    m_x = &x;
    m_currentDesktop = ewmh->_NET_CURRENT_DESKTOP;
    m_supported = ewmh->_NET_SUPPORTED;
    m_placeAtoms = { ewmh->_NET_FRAME_EXTENTS, ewmh->_NET_WM_STATE, ewmh->_NET_WM_DESKTOP,
                     X11Support::atom(x.connection(), "WM_STATE") };
    // The client list selects the property changes of the root and of every listed window.
    m_clients = std::make_unique<X11ClientList>(x);
    connect(m_clients.get(), &X11ClientList::changed, this, &X11WindowListWatcher::takeClients);
    x.subscribe(XCB_PROPERTY_NOTIFY, XCB_NONE, this, [this](const xcb_generic_event_t *event) {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->window == m_x->root()) {
            // Another desktop shows other windows.
            if (notify->atom == m_currentDesktop) {
                m_allStale = true;
                readLater();
            } else if (notify->atom == m_supported) {
                // Another window manager took over, or the one there now came.
                readTrust();
            }
        } else if (m_placeAtoms.contains(notify->atom)) {
            markStale(notify->window);
        }
    });
    for (const uint8_t type : { XCB_CONFIGURE_NOTIFY, XCB_MAP_NOTIFY, XCB_UNMAP_NOTIFY, XCB_REPARENT_NOTIFY,
                                XCB_DESTROY_NOTIFY }) {
        x.subscribe(type, XCB_NONE, this,
                    [this](const xcb_generic_event_t *event) { handleStructure(event); });
    }
    readTrust();
}

void X11WindowListWatcher::readTrust()
{
    const bool trusted = X11Support::supportsFullScreenAndMoves(m_x->connection());
    if (m_x->isConnected() && m_toldTrusted != trusted) {
        m_toldTrusted = trusted;
        Q_EMIT this->trusted(trusted);
    }
}

void X11WindowListWatcher::handleStructure(const xcb_generic_event_t *event)
{
    const xcb_window_t window = X11Connection::eventWindow(event);
    const uint8_t type = event->response_type & 0x7f;
    if (m_known.contains(window)) {
        if (type == XCB_DESTROY_NOTIFY) {
            // Nothing is selected on a window that is no more. Its id may come back for another
            // window, which is then new.
            dropFrame(window);
            m_known.remove(window);
            m_x->forgetWindow(window);
            m_read.remove(window);
            m_stale.remove(window);
            m_unframed.remove(window);
            readLater();
            return;
        }
        if (type == XCB_REPARENT_NOTIFY) {
            m_unframed.insert(window);
        }
        markStale(window);
        return;
    }
    const auto framed = m_framed.constFind(window);
    if (framed == m_framed.cend()) {
        return;
    }
    const xcb_window_t client = *framed;
    if (type == XCB_DESTROY_NOTIFY || type == XCB_REPARENT_NOTIFY) {
        if (type == XCB_DESTROY_NOTIFY) {
            m_x->forgetWindow(window);
        }
        dropFrame(client);
        m_unframed.insert(client);
    }
    markStale(client);
}

void X11WindowListWatcher::dropFrame(xcb_window_t window)
{
    const auto frame = m_frames.constFind(window);
    if (frame == m_frames.cend()) {
        return;
    }
    m_x->deselectEvents(*frame, structureEvents);
    m_framed.remove(*frame);
    m_frames.erase(frame);
}

void X11WindowListWatcher::takeClients()
{
    const QList<X11ClientList::Window> &clients = m_clients->windows();
    QHash<uint32_t, X11ClientList::Window> known;
    known.reserve(clients.size());
    for (const X11ClientList::Window &client : clients) {
        known.insert(client.window, client);
        const auto before = m_known.constFind(client.window);
        if (before == m_known.constEnd()) {
            // Followed from before its place is read, so that no move goes unseen.
            m_x->selectEvents(client.window, structureEvents);
            m_unframed.insert(client.window);
            m_stale.insert(client.window);
        } else if (*before != client) {
            m_stale.insert(client.window);
        }
    }
    for (auto before = m_known.cbegin(); before != m_known.cend(); ++before) {
        if (!known.contains(before.key())) {
            m_x->deselectEvents(before.key(), structureEvents);
            dropFrame(before.key());
            m_read.remove(before.key());
            m_stale.remove(before.key());
            m_unframed.remove(before.key());
        }
    }
    m_known = std::move(known);
    readLater();

    const auto ownPid = qint32(QCoreApplication::applicationPid());
    QList<QList<uint32_t>> reserved;
    for (const X11ClientList::Window &client : clients) {
        if (!client.strut.isEmpty() && client.pid != ownPid) {
            reserved.append(client.strut);
        }
    }
    if (m_x->isConnected() && m_toldReserved != reserved) {
        m_toldReserved = reserved;
        Q_EMIT this->reserved(reserved);
    }
}

void X11WindowListWatcher::markStale(xcb_window_t window)
{
    if (m_known.contains(window)) {
        m_stale.insert(window);
        readLater();
    }
}

void X11WindowListWatcher::findFrames()
{
    if (m_unframed.isEmpty()) {
        return;
    }
    xcb_connection_t *const c = m_x->connection();
    // Each window's ancestors are asked for a level at a time, all the windows' together: the
    // frame is the one whose parent is the root.
    QHash<uint32_t, uint32_t> reached;
    for (const uint32_t window : std::as_const(m_unframed)) {
        if (m_known.contains(window)) {
            dropFrame(window);
            reached.insert(window, window);
        }
    }
    m_unframed.clear();
    for (int depth = 0; depth < deepestFrame && !reached.isEmpty(); ++depth) {
        QList<std::pair<uint32_t, xcb_query_tree_cookie_t>> asked;
        asked.reserve(reached.size());
        for (auto window = reached.cbegin(); window != reached.cend(); ++window) {
            asked.append({ window.key(), xcb_query_tree(c, window.value()) });
        }
        for (const auto &[window, cookie] : std::as_const(asked)) {
            const auto tree = X11Support::reply(xcb_query_tree_reply(c, cookie, nullptr));
            const uint32_t current = reached.value(window);
            if (!tree || tree->parent == XCB_NONE) {
                // Gone: its destruction or the client list tells the rest.
                reached.remove(window);
            } else if (tree->parent == tree->root) {
                if (current != window) {
                    // Followed before its place is read again.
                    m_x->selectEvents(current, structureEvents);
                    m_frames.insert(window, current);
                    m_framed.insert(current, window);
                }
                m_stale.insert(window);
                reached.remove(window);
            } else {
                reached.insert(window, tree->parent);
            }
        }
    }
}

void X11WindowListWatcher::readLater()
{
    if (!m_readPosted) {
        m_readPosted = true;
        QMetaObject::invokeMethod(this, &X11WindowListWatcher::read, Qt::QueuedConnection);
    }
}

void X11WindowListWatcher::read()
{
    m_readPosted = false;
    if (!m_x->isConnected()) {
        return;
    }
    findFrames();
    const QList<X11ClientList::Window> &clients = m_clients->windows();
    QList<X11ClientList::Window> reading;
    for (const X11ClientList::Window &client : clients) {
        if (m_known.contains(client.window) && (m_allStale || m_stale.contains(client.window))) {
            reading.append(client);
        }
    }
    m_allStale = false;
    m_stale.clear();
    // A window missing from what was read is gone; the client list lets it go soon after.
    for (const X11ClientList::Window &client : std::as_const(reading)) {
        m_read.insert(client.window, std::nullopt);
    }
    for (const CapturedWindow &window : X11WindowCapture::describe(*m_x, reading)) {
        m_read.insert(window.id, window);
    }
    QList<CapturedWindow> windows;
    windows.reserve(clients.size());
    for (const X11ClientList::Window &client : clients) {
        const auto found = m_read.constFind(client.window);
        if (found != m_read.constEnd() && found->has_value()) {
            windows.append(**found);
        }
    }
    // A server gone meanwhile answered nothing; the main thread hears of the loss itself.
    if (m_x->isConnected() && m_told != windows) {
        m_told = windows;
        Q_EMIT listed(windows);
    }
}
