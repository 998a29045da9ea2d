#include "platform/x11/X11FullScreenWatcher.h"

#include "model/diagnostics/ProbeCounters.h"
#include "model/windows/WindowPlacement.h"
#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"
#include "platform/x11/X11WindowCapture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

using X11Support::reply;

namespace {

constexpr uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr uint32_t activeEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

} // namespace

X11FullScreenWatcher::X11FullScreenWatcher(X11Connection &x, QObject *parent)
    : FullScreenWatcher(parent)
    , m_x(x)
{
    if (!m_x.isConnected()) {
        qCInfo(lcX11) << "no X server: full-screen windows are not watched";
        return;
    }
    xcb_connection_t *const c = m_x.connection();
    m_activeWindow = X11Support::atom(c, "_NET_ACTIVE_WINDOW");
    m_currentDesktop = X11Support::atom(c, "_NET_CURRENT_DESKTOP");
    m_state = X11Support::atom(c, "_NET_WM_STATE");
    m_fullScreen = X11Support::atom(c, "_NET_WM_STATE_FULLSCREEN");
    m_maximizedVertically = X11Support::atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    m_maximizedHorizontally = X11Support::atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    m_pid = X11Support::atom(c, "_NET_WM_PID");

    const auto handler = [this](const xcb_generic_event_t *event) {
        if (handle(event) && !m_updatePosted) {
            // Once for all the events read with this one.
            m_updatePosted = true;
            QMetaObject::invokeMethod(this, &X11FullScreenWatcher::update, Qt::QueuedConnection);
        }
    };
    for (const uint8_t type : { XCB_PROPERTY_NOTIFY, XCB_CONFIGURE_NOTIFY, XCB_DESTROY_NOTIFY,
                                XCB_UNMAP_NOTIFY, XCB_MAP_NOTIFY }) {
        m_x.subscribe(type, XCB_NONE, this, handler);
    }
    connect(&m_x, &X11Connection::lost, this,
            [] { qCWarning(lcX11) << "lost the X server: full-screen windows are no longer watched"; });
    m_x.selectEvents(m_x.root(), rootEvents);
    follow(readActive());
    m_reportedActive = m_active;
    m_x.flush();
    m_frames = readFrames();
}

X11FullScreenWatcher::~X11FullScreenWatcher()
{
    if (m_x.isConnected()) {
        follow(XCB_NONE);
        m_x.deselectEvents(m_x.root(), rootEvents);
    }
}

xcb_window_t X11FullScreenWatcher::readActive() const
{
    xcb_connection_t *const c = m_x.connection();
    const auto property = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_x.root(), m_activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!property || property->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(property.get()) < 4) {
        return XCB_NONE;
    }
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(property.get()));
}

void X11FullScreenWatcher::follow(xcb_window_t window)
{
    if (window == m_active) {
        return;
    }
    if (m_active != XCB_NONE) {
        m_x.deselectEvents(m_active, activeEvents);
    }
    m_active = window;
    if (window != XCB_NONE) {
        m_x.selectEvents(window, activeEvents);
    }
}

bool X11FullScreenWatcher::handle(const xcb_generic_event_t *event)
{
    const xcb_window_t window = X11Connection::eventWindow(event);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_PROPERTY_NOTIFY) {
        if (window != m_active || m_active == XCB_NONE) {
            return false;
        }
        if (type == XCB_DESTROY_NOTIFY) {
            m_x.forgetWindow(m_active);
        }
        // Moved, resized, shown, hidden or gone.
        return true;
    }
    const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    if (window == m_x.root() && property->atom == m_activeWindow) {
        follow(readActive());
        return true;
    }
    return (window == m_x.root() && property->atom == m_currentDesktop)
        || (window == m_active && property->atom == m_state);
}

void X11FullScreenWatcher::update()
{
    m_updatePosted = false;
    if (!m_x.isConnected()) {
        return;
    }
    m_x.flush();
    QList<QRect> frames = readFrames();
    const bool activeChanged = m_reportedActive != m_active;
    m_reportedActive = m_active;
    if (frames != m_frames) {
        m_frames = std::move(frames);
        Q_EMIT changed();
    }
    if (activeChanged) {
        Q_EMIT this->activeChanged();
    }
}

QList<QRect> X11FullScreenWatcher::readFrames() const
{
    xcb_connection_t *const c = m_x.connection();
    const xcb_window_t active = m_active;
    if (active == XCB_NONE) {
        return {};
    }
    const auto pidReply = reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, active, m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    std::optional<qint32> pid;
    if (pidReply && pidReply->format == 32 && xcb_get_property_value_length(pidReply.get()) >= 4) {
        pid = qint32(*static_cast<const uint32_t *>(xcb_get_property_value(pidReply.get())));
    }
    if (pid == QCoreApplication::applicationPid()) {
        return {};
    }
    // One scan of the program in front; its own windows are never scanned.
    ProbeCounters::bump(Probe::axWindowRead);

    // Every shown window of the program in front; a window that names no process stands alone.
    QList<CapturedWindow> candidates;
    for (const CapturedWindow &window : X11WindowCapture(m_x).windows()) {
        const bool ours = pid ? window.pid == *pid : window.id == active;
        if (ours && (window.onScreen || window.minimized)) {
            candidates.append(window);
        }
    }
    // A maximised window fills a display without panels too, yet it is no full-screen window.
    QList<xcb_get_property_cookie_t> states;
    for (const CapturedWindow &window : std::as_const(candidates)) {
        states.append(xcb_get_property(c, 0, window.id, m_state, XCB_ATOM_ATOM, 0, 64));
    }
    QList<WindowPlacement::ShownWindow> shown;
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        const CapturedWindow &window = candidates.at(index);
        const auto state = reply(xcb_get_property_reply(c, states.at(index), nullptr));
        bool maximized = false;
        if (state && state->format == 32) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(state.get()));
            const int count = xcb_get_property_value_length(state.get()) / 4;
            maximized = std::find(atoms, atoms + count, m_maximizedVertically) != atoms + count
                && std::find(atoms, atoms + count, m_maximizedHorizontally) != atoms + count;
        }
        if (!maximized || window.fullScreen) {
            shown.append(
                { QRectF(X11Support::toLogical(window.frame)), window.minimized, window.fullScreen });
        }
    }
    QList<QRectF> displays;
    for (const QScreen *screen : QGuiApplication::screens()) {
        displays.append(QRectF(screen->geometry()));
    }
    QList<QRect> frames;
    for (const QRectF &frame : WindowPlacement::fullScreenFrames(shown, displays)) {
        frames.append(frame.toRect());
    }
    return frames;
}
