/*
 * Lists, activates, minimises, closes and places windows by asking the window manager over X11. A
 * watcher on a thread of its own delivers window lists, which are kept in server pixels and turned
 * into Qt's coordinates when windows() needs them. A change follows one path: check that the
 * window is there, send the request, then let settle() wait briefly and patch the kept list, so a
 * list read straight afterwards shows what was reached. A change that returns true was therefore
 * requested, not necessarily carried out.
 */
#include "platform/x11/X11WindowControl.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RunningApps.h"
#include "platform/x11/X11Support.h"
#include "platform/x11/X11WatchThread.h"
#include "platform/x11/X11WindowListWatcher.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <xcb/xcb_ewmh.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// How long a request waits for the window manager to carry it out.
constexpr auto settleTime = 150ms;
// ICCCM: the state a minimised window asks for.
constexpr uint32_t iconicState = 3;
// EWMH: requests come from a pager, which the window manager obeys without second thoughts.
constexpr xcb_ewmh_client_source_type_t fromPager = XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER;

// An unknown process arrives as -1 and leaves as 0, which launchDate() turns down. The frame goes
// from server pixels to Qt's logical ones.
ControlledWindow controlled(const CapturedWindow &captured)
{
    ControlledWindow window;
    window.id = captured.id;
    window.pid = std::max(captured.pid, 0);
    window.title = captured.title;
    window.titleReadable = captured.titleReadable;
    window.frame = QRectF(X11Support::toLogical(captured.frame));
    window.minimized = captured.minimized;
    window.shown = captured.onScreen;
    window.fullScreen = captured.fullScreen;
    return window;
}

// What placing the server's pixels in Qt's coordinates depends on: each display's place and
// density, and which display is the primary one.
QList<std::pair<QRect, qreal>> displayScales()
{
    QList<std::pair<QRect, qreal>> scales;
    for (const QScreen *screen : QGuiApplication::screens()) {
        scales.append({ screen->geometry(), screen->devicePixelRatio() });
    }
    // The extra entry with ratio 0, which no real screen has, marks the primary display: when only
    // the primary changes, the lists still compare unequal.
    if (const QScreen *primary = QGuiApplication::primaryScreen()) {
        scales.append({ primary->geometry(), 0 });
    }
    return scales;
}

} // namespace

X11WindowControl::X11WindowControl(X11Connection &x, QString procRoot)
    : m_x(x)
    , m_capture(x)
    , m_procRoot(std::move(procRoot))
{
    if (!m_x.isConnected() || !m_x.ewmh()) {
        return;
    }
    // The signals are connected before the watch thread is made, so the first lists find their
    // receiver. The lambdas are tied to m_receiver, and their connections end when it is
    // destroyed.
    auto *watcher = new X11WindowListWatcher;
    QObject::connect(watcher, &X11WindowListWatcher::listed, &m_receiver,
                     [this](const QList<CapturedWindow> &windows) { setListed(windows); });
    QObject::connect(watcher, &X11WindowListWatcher::trusted, &m_receiver,
                     [this](bool trusted) { m_trusted = trusted; });
    QObject::connect(watcher, &X11WindowListWatcher::reserved, &m_receiver,
                     [this](const QList<QList<uint32_t>> &struts) {
                         m_reserved = struts;
                         if (m_reservationsReceiver && m_reservationsChanged) {
                             m_reservationsChanged();
                         }
                     });
    // The watcher is started with the thread's own connection, so its waiting for events leaves
    // m_x alone.
    m_watch = std::make_unique<X11WatchThread>(m_x.display(), u"window list"_s, watcher,
                                               [watcher](X11Connection &own) { watcher->start(own); });
    // The server went away: every window it listed is gone with it.
    QObject::connect(&m_x, &X11Connection::lost, &m_receiver, [this] { setListed({}); });
}

X11WindowControl::~X11WindowControl() = default;

bool X11WindowControl::isTrusted()
{
    // Until the watcher's first reading comes, the server is asked here.
    return m_x.isConnected()
        && (m_trusted ? *m_trusted : X11Support::supportsFullScreenAndMoves(m_x.connection()));
}

// Keeps one receiver and one callback, so a second call replaces the first. The callback is not
// run for reservations that arrived earlier, only for the next ones.
void X11WindowControl::followReservations(QObject *receiver, std::function<void()> changed)
{
    m_reservationsReceiver = receiver;
    m_reservationsChanged = std::move(changed);
}

void X11WindowControl::setListed(const QList<CapturedWindow> &windows)
{
    // The converted copy is dropped with each new list, and windows() makes it again when asked.
    // An empty list is a known result, unlike an unset m_listed, which sends windows() to the
    // server.
    m_listed = windows;
    m_controlled.reset();
}

QList<ControlledWindow> X11WindowControl::windows()
{
    if (!m_x.isConnected()) {
        return {};
    }
    // Until the watcher's first list comes (a moment after start, when windows moved by a run
    // that ended are put back), the server is asked here.
    if (!m_listed) {
        setListed(m_capture.windows());
    }
    // Converted once for each list, and again only when the displays change: the list is read
    // whenever the App Switcher's panel opens or refreshes, thousands of windows at a time.
    QList<std::pair<QRect, qreal>> scales = displayScales();
    if (!m_controlled || scales != m_controlledScales) {
        QList<ControlledWindow> windows;
        windows.reserve(m_listed->size());
        for (const CapturedWindow &captured : std::as_const(*m_listed)) {
            windows.append(controlled(captured));
        }
        m_controlled = std::move(windows);
        m_controlledScales = std::move(scales);
    }
    return *m_controlled;
}

std::optional<ControlledWindow> X11WindowControl::window(quint32 id)
{
    // Asks the server and not the kept list, so it costs round trips and shows the window as it is
    // now.
    const std::optional<CapturedWindow> captured = m_capture.window(id);
    return captured ? std::optional(controlled(*captured)) : std::nullopt;
}

std::optional<quint32> X11WindowControl::activeWindow()
{
    xcb_ewmh_connection_t *const ewmh = m_x.isConnected() ? m_x.ewmh() : nullptr;
    xcb_window_t active = XCB_NONE;
    if (!ewmh
        || !xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, m_x.screenNumber()),
                                             &active, nullptr)
        || active == XCB_NONE) {
        return std::nullopt;
    }
    return active;
}

std::optional<QDateTime> X11WindowControl::launchDate(qint32 pid)
{
    return pid > 0 ? X11RunningApps::launchDate(m_procRoot, pid) : std::nullopt;
}

QList<DisplayArea> X11WindowControl::displays()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *const primary = QGuiApplication::primaryScreen();
    // Puts the primary display first and keeps the others in order: A, B, C with B primary becomes
    // B, A, C.
    std::stable_partition(screens.begin(), screens.end(),
                          [primary](QScreen *screen) { return screen == primary; });
    QList<DisplayArea> areas;
    for (const QScreen *screen : std::as_const(screens)) {
        areas.append(DisplayArea { QRectF(screen->geometry()), QRectF(screen->availableGeometry()) });
    }
    return areas;
}

bool X11WindowControl::exists(quint32 id)
{
    xcb_connection_t *const c = m_x.connection();
    // An existing window answers a request for its attributes, so no reply means it is gone. It
    // can still vanish before the next request, which is why settle() copes with a missing window.
    return m_x.isConnected()
        && X11Support::reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
}

// Sends what is queued, then reads the window until done() agrees or 150 ms have passed, and
// writes the last reading into the kept list either way. Callers are not told which of the two
// ended the wait. done() gets nullopt once the window cannot be read.
void X11WindowControl::settle(quint32 id,
                              const std::function<bool(const std::optional<ControlledWindow> &)> &done)
{
    m_x.flush();
    const QDeadlineTimer deadline(settleTime);
    std::optional<CapturedWindow> now = m_capture.window(id);
    while (!done(now ? std::optional(controlled(*now)) : std::nullopt) && !deadline.hasExpired()) {
        QThread::msleep(2);
        now = m_capture.window(id);
    }
    // The watcher sees the change a moment later; until then a list read right after the request
    // shows it all the same.
    if (!m_listed) {
        return;
    }
    const auto listed = std::find_if(m_listed->begin(), m_listed->end(),
                                     [id](const CapturedWindow &window) { return window.id == id; });
    if (listed == m_listed->end()) {
        return;
    }
    m_controlled.reset();
    if (!now) {
        m_listed->erase(listed);
        return;
    }
    // A reading of one window lacks these two names, so they are carried over before the entry is
    // overwritten.
    now->instanceName = listed->instanceName;
    now->className = listed->className;
    *listed = *now;
}

bool X11WindowControl::activate(quint32 id)
{
    if (!exists(id)) {
        return false;
    }
    xcb_ewmh_request_change_active_window(m_x.ewmh(), m_x.screenNumber(), id, fromPager, XCB_CURRENT_TIME,
                                          XCB_NONE);
    // With no active window the comparison is false, so the wait goes on through moments when
    // nothing is active.
    settle(id, [&](const std::optional<ControlledWindow> &) { return activeWindow() == id; });
    return true;
}

bool X11WindowControl::setMinimized(quint32 id, bool minimized)
{
    if (!exists(id)) {
        return false;
    }
    if (minimized) {
        xcb_client_message_event_t message;
        // Clears the unused data words as well, since the whole event is sent as it lies in
        // memory.
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = X11Support::atom(m_x.connection(), "WM_CHANGE_STATE");
        message.data.data32[0] = iconicState;
        // Sent to the root with the substructure masks, which is how the window manager receives
        // it; the window itself is only named in the message.
        xcb_send_event(m_x.connection(), 0, m_x.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    } else {
        // Pagers restore a minimised window by activating it.
        xcb_ewmh_request_change_active_window(m_x.ewmh(), m_x.screenNumber(), id, fromPager, XCB_CURRENT_TIME,
                                              XCB_NONE);
    }
    // A window that vanishes meanwhile also ends the wait, as there is no state left to wait for.
    settle(id,
           [&](const std::optional<ControlledWindow> &now) { return !now || now->minimized == minimized; });
    return true;
}

bool X11WindowControl::close(quint32 id)
{
    xcb_connection_t *const c = m_x.connection();
    if (!exists(id)) {
        return false;
    }
    // A program that does not take WM_DELETE_WINDOW can only be killed, which is not closing.
    const xcb_atom_t protocols = X11Support::atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = X11Support::atom(c, "WM_DELETE_WINDOW");
    const auto list = X11Support::reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, protocols, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!list || list->format != 32) {
        return false;
    }
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    if (std::find(atoms, atoms + count, deleteWindow) == atoms + count) {
        return false;
    }
    xcb_ewmh_request_close_window(m_x.ewmh(), m_x.screenNumber(), id, XCB_CURRENT_TIME, fromPager);
    // A program may ask about unsaved work first, so the window can outlast the wait and the
    // result is still true.
    settle(id, [](const std::optional<ControlledWindow> &now) { return !now.has_value(); });
    return true;
}

bool X11WindowControl::moveResize(quint32 id, const QRectF &frame)
{
    const std::optional<ControlledWindow> before = window(id);
    const QRect whole = frame.toRect();
    // A valid frame can still round to nothing, such as one 0.4 wide, so the whole-pixel rectangle
    // is checked too.
    if (!before || !frame.isValid() || whole.isEmpty()) {
        return false;
    }
    xcb_connection_t *const c = m_x.connection();
    // The request names the frame's corner (north-west gravity) but the size of the window in it.
    const QRect native = X11Support::toNative(whole);
    const auto extents = X11Support::reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, X11Support::atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    uint32_t sides[4] = { 0, 0, 0, 0 };
    if (extents && extents->format == 32
        && xcb_get_property_value_length(extents.get()) >= int(sizeof sides)) {
        std::memcpy(sides, xcb_get_property_value(extents.get()), sizeof sides);
    }
    // With extents 2, 2, 30, 2 a frame of 804 by 632 asks for a window of 800 by 600, the reverse
    // of what CapturePlaceCookies::read() adds. Each pair of sides is capped at 8192, twice the
    // 4096 allowed to one side there.
    const int width = native.width() - int(std::min<uint32_t>(sides[0] + sides[1], 8192));
    const int height = native.height() - int(std::min<uint32_t>(sides[2] + sides[3], 8192));
    // X has no windows of zero size, so a frame that its borders fill is refused.
    if (width < 1 || height < 1) {
        return false;
    }
    const auto flags = xcb_ewmh_moveresize_window_opt_flags_t(
        XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH
        | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    // Coordinates left of or above the origin are negative, and the cast keeps their bits for the
    // receiver to read as signed.
    xcb_ewmh_request_moveresize_window(m_x.ewmh(), m_x.screenNumber(), id, XCB_GRAVITY_NORTH_WEST, fromPager,
                                       flags, uint32_t(native.x()), uint32_t(native.y()), uint32_t(width),
                                       uint32_t(height));
    // The comparison is exact: a window manager that keeps to a program's size steps may settle on
    // another frame, and then the wait runs its full 150 ms.
    settle(id,
           [&](const std::optional<ControlledWindow> &now) { return !now || now->frame == QRectF(whole); });
    return true;
}
