/*
 * Keeps one reading of the active window and its program's windows, and emits it when it changes.
 * start() selects the events and posts the first scan; after that handle() sorts events, and those
 * that matter lead through scanLater() to one queued scan(). A scan asks for the active window
 * only when m_activeStale is set, moves the event selection to it with follow(), then has
 * readWindows() query the rest. start() has to come first with a live connection, as the scanning
 * steps use m_x without a null check.
 */
#include "platform/x11/X11FrontWatcher.h"

#include "model/diagnostics/ProbeCounters.h"
#include "platform/x11/X11ClientList.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"
#include "platform/x11/X11WindowCapture.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

constexpr uint32_t frontRootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr uint32_t frontActiveEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

} // namespace

X11FrontWatcher::X11FrontWatcher() = default;

X11FrontWatcher::~X11FrontWatcher()
{
    if (m_x && m_x->isConnected()) {
        follow(XCB_NONE);
        m_x->deselectEvents(m_x->root(), frontRootEvents);
    }
}

void X11FrontWatcher::start(X11Connection &x)
{
    if (!x.isConnected()) {
        return;
    }
    m_x = &x;
    xcb_connection_t *const c = x.connection();
    m_activeWindow = X11Support::atom(c, "_NET_ACTIVE_WINDOW");
    m_currentDesktop = X11Support::atom(c, "_NET_CURRENT_DESKTOP");
    m_state = X11Support::atom(c, "_NET_WM_STATE");
    m_maximizedVertically = X11Support::atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    m_maximizedHorizontally = X11Support::atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    m_pid = X11Support::atom(c, "_NET_WM_PID");
    m_clients = std::make_unique<X11ClientList>(x);

    const auto handler = [this](const xcb_generic_event_t *event) {
        if (handle(event)) {
            scanLater();
        }
    };
    for (const uint8_t type : { XCB_PROPERTY_NOTIFY, XCB_CONFIGURE_NOTIFY, XCB_DESTROY_NOTIFY,
                                XCB_UNMAP_NOTIFY, XCB_MAP_NOTIFY }) {
        x.subscribe(type, XCB_NONE, this, handler);
    }
    x.selectEvents(x.root(), frontRootEvents);
    // No event announces the window already in front, so the first scan is told to read it. The
    // root's events are selected before that, so a change during the reading is still reported.
    m_activeStale = true;
    scanLater();
}

xcb_window_t X11FrontWatcher::readActive() const
{
    xcb_connection_t *const c = m_x->connection();
    const auto property = X11Support::reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_x->root(), m_activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // The length counts bytes, so the one 32-bit unit asked for makes 4; a missing or otherwise
    // typed property counts as no active window.
    if (!property || property->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(property.get()) < 4) {
        return XCB_NONE;
    }
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(property.get()));
}

void X11FrontWatcher::follow(xcb_window_t window)
{
    if (window == m_active) {
        return;
    }
    if (m_active != XCB_NONE) {
        m_x->deselectEvents(m_active, frontActiveEvents);
    }
    m_active = window;
    if (window != XCB_NONE) {
        m_x->selectEvents(window, frontActiveEvents);
    }
}

bool X11FrontWatcher::handle(const xcb_generic_event_t *event)
{
    const xcb_window_t window = X11Connection::eventWindow(event);
    // The top bit marks an event sent by another client, as window managers do for
    // ConfigureNotify: 0x96 becomes 0x16, which is 22, and is treated like the server's own.
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_PROPERTY_NOTIFY) {
        // Without the second test, an event whose window is XCB_NONE would match while nothing is
        // followed.
        if (window != m_active || m_active == XCB_NONE) {
            return false;
        }
        if (type == XCB_DESTROY_NOTIFY) {
            m_x->forgetWindow(m_active);
        }
        // Moved, resized, shown, hidden or gone.
        return true;
    }
    const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    if (window == m_x->root() && property->atom == m_activeWindow) {
        // Read once with the scan, however many windows came to the front meanwhile.
        m_activeStale = true;
        return true;
    }
    // Neither case sets m_activeStale: the followed window stays and only its program's windows
    // are read again.
    return (window == m_x->root() && property->atom == m_currentDesktop)
        || (window == m_active && property->atom == m_state);
}

void X11FrontWatcher::scanLater()
{
    if (!m_scanPosted) {
        m_scanPosted = true;
        QMetaObject::invokeMethod(this, &X11FrontWatcher::scan, Qt::QueuedConnection);
    }
}

void X11FrontWatcher::scan()
{
    // Cleared before the early return, as a flag left set would keep scanLater() from posting
    // again.
    m_scanPosted = false;
    if (!m_x->isConnected()) {
        return;
    }
    if (m_activeStale) {
        m_activeStale = false;
        // Events are selected on the new window before readWindows() looks at it, so a later
        // change brings another scan. The flush matters when no window is active, for
        // readWindows() then returns without a request that would push out the deselection.
        follow(readActive());
        m_x->flush();
    }
    auto reading = std::pair(m_active, readWindows());
    // m_told is empty until the first reading, which is therefore handed on even when it is
    // XCB_NONE with no windows.
    if (m_told != reading) {
        m_told = reading;
        Q_EMIT read(reading.first, reading.second);
    }
}

QList<X11FrontWatcher::Window> X11FrontWatcher::readWindows() const
{
    xcb_connection_t *const c = m_x->connection();
    const xcb_window_t active = m_active;
    if (active == XCB_NONE) {
        return {};
    }
    const auto pidReply = X11Support::reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, active, m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    std::optional<qint32> pid;
    if (pidReply && pidReply->format == 32 && xcb_get_property_value_length(pidReply.get()) >= 4) {
        pid = qint32(*static_cast<const uint32_t *>(xcb_get_property_value(pidReply.get())));
    }
    // An absent pid never equals this one. For this program's own window the list is empty, yet
    // scan() still hands on its id.
    if (pid == QCoreApplication::applicationPid()) {
        return {};
    }
    // One scan of the program in front; its own windows are never scanned.
    ProbeCounters::bump(Probe::axWindowRead);

    // The program's windows as the client list knows them, and the active one, which may have
    // come to the front before the list was read again; a window that names no process stands
    // alone.
    QList<X11ClientList::Window> ours;
    for (const X11ClientList::Window &client : m_clients->windows()) {
        if (pid ? client.pid == *pid : client.window == active) {
            ours.append(client);
        }
    }
    if (std::none_of(ours.cbegin(), ours.cend(),
                     [active](const auto &client) { return client.window == active; })) {
        X11ClientList::Window front;
        front.window = active;
        front.pid = pid.value_or(0);
        ours.append(front);
    }
    QList<CapturedWindow> candidates;
    for (const CapturedWindow &window : X11WindowCapture::describe(*m_x, ours)) {
        if (window.onScreen || window.minimized) {
            candidates.append(window);
        }
    }
    // A maximised window fills a display without panels too, yet it is no full-screen window.
    QList<xcb_get_property_cookie_t> states;
    // The requests all go out before the first reply is awaited, so ten windows cost about one
    // round trip and not ten. states keeps the order of candidates, which pairs them by index
    // below.
    for (const CapturedWindow &window : std::as_const(candidates)) {
        states.append(xcb_get_property(c, 0, window.id, m_state, XCB_ATOM_ATOM, 0, 64));
    }
    QList<Window> windows;
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        const CapturedWindow &window = candidates.at(index);
        const auto state = X11Support::reply(xcb_get_property_reply(c, states.at(index), nullptr));
        bool maximized = false;
        // A window without the property answers with format 0 and stays unmaximised. The length is
        // in bytes, so 12 means three atoms; both directions must be among them, so a window
        // maximised only vertically does not count.
        if (state && state->format == 32) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(state.get()));
            const int count = xcb_get_property_value_length(state.get()) / 4;
            maximized = std::find(atoms, atoms + count, m_maximizedVertically) != atoms + count
                && std::find(atoms, atoms + count, m_maximizedHorizontally) != atoms + count;
        }
        windows.append({ window.frame, window.minimized, window.fullScreen, maximized });
    }
    return windows;
}
