#include "platform/x11/X11FullScreenWatcher.h"

#include "platform/PlatformLog.h"
#include "platform/x11/X11Support.h"

#include <QCoreApplication>
#include <QSocketNotifier>

using X11Support::reply;

struct X11FullScreenWatcher::Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t active = XCB_NONE;
    xcb_atom_t activeWindow = XCB_NONE;
    xcb_atom_t currentDesktop = XCB_NONE;
    xcb_atom_t state = XCB_NONE;
    xcb_atom_t fullScreen = XCB_NONE;
    xcb_atom_t pid = XCB_NONE;

    ~Connection()
    {
        if (connection) {
            xcb_disconnect(connection);
        }
    }

    xcb_window_t readActive() const
    {
        const auto property = reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!property || property->type != XCB_ATOM_WINDOW
            || xcb_get_property_value_length(property.get()) < 4) {
            return XCB_NONE;
        }
        return *static_cast<const xcb_window_t *>(xcb_get_property_value(property.get()));
    }
};

X11FullScreenWatcher::X11FullScreenWatcher(const QString &display, QObject *parent)
    : FullScreenWatcher(parent)
    , m_x(std::make_unique<Connection>())
{
    const QByteArray name = display.toLocal8Bit();
    m_x->connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    xcb_connection_t *const c = m_x->connection;
    if (xcb_connection_has_error(c)) {
        qCInfo(lcPlatform) << "no X server: full-screen windows are not watched";
        return;
    }
    m_x->root = X11Support::rootWindow(c);
    m_x->activeWindow = X11Support::atom(c, "_NET_ACTIVE_WINDOW");
    m_x->currentDesktop = X11Support::atom(c, "_NET_CURRENT_DESKTOP");
    m_x->state = X11Support::atom(c, "_NET_WM_STATE");
    m_x->fullScreen = X11Support::atom(c, "_NET_WM_STATE_FULLSCREEN");
    m_x->pid = X11Support::atom(c, "_NET_WM_PID");

    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, m_x->root, XCB_CW_EVENT_MASK, &events);
    follow(m_x->readActive());
    xcb_flush(c);
    m_frames = readFrames();

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11FullScreenWatcher::readEvents);
}

X11FullScreenWatcher::~X11FullScreenWatcher() = default;

void X11FullScreenWatcher::follow(uint32_t window)
{
    xcb_connection_t *const c = m_x->connection;
    if (window == m_x->active) {
        return;
    }
    if (m_x->active != XCB_NONE) {
        // Only this connection's interest in the window is dropped.
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(c, m_x->active, XCB_CW_EVENT_MASK, &none);
    }
    m_x->active = window;
    if (window != XCB_NONE) {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
    }
}

bool X11FullScreenWatcher::handle(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window == m_x->root && property->atom == m_x->activeWindow) {
            follow(m_x->readActive());
            return true;
        }
        return (property->window == m_x->root && property->atom == m_x->currentDesktop)
            || (property->window == m_x->active && property->atom == m_x->state);
    }
    case XCB_CONFIGURE_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_MAP_NOTIFY:
        return true;
    default:
        return false;
    }
}

void X11FullScreenWatcher::readEvents()
{
    xcb_connection_t *const c = m_x->connection;
    bool relevant = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        relevant = handle(reply(event).get()) || relevant;
    }
    if (xcb_connection_has_error(c)) {
        qCWarning(lcPlatform) << "lost the X server: full-screen windows are no longer watched";
        m_notifier->setEnabled(false);
        return;
    }
    while (relevant) {
        xcb_flush(c);
        QList<QRect> frames = readFrames();
        if (frames != m_frames) {
            m_frames = std::move(frames);
            Q_EMIT changed();
        }
        // Waiting for replies may have queued events without the socket showing them.
        relevant = false;
        while (xcb_generic_event_t *event = xcb_poll_for_queued_event(c)) {
            relevant = handle(reply(event).get()) || relevant;
        }
    }
}

QList<QRect> X11FullScreenWatcher::readFrames() const
{
    xcb_connection_t *const c = m_x->connection;
    const xcb_window_t window = m_x->active;
    if (window == XCB_NONE) {
        return {};
    }
    const auto pid = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, m_x->pid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4
        && *static_cast<const uint32_t *>(xcb_get_property_value(pid.get()))
            == uint32_t(QCoreApplication::applicationPid())) {
        return {};
    }
    const auto state = reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, m_x->state, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!state || state->type != XCB_ATOM_ATOM) {
        return {};
    }
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(state.get()));
    const int count = xcb_get_property_value_length(state.get()) / 4;
    if (std::find(atoms, atoms + count, m_x->fullScreen) == atoms + count) {
        return {};
    }
    const auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const auto origin = reply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, m_x->root, 0, 0), nullptr));
    if (!geometry || !origin) {
        return {};
    }
    return { X11Support::toLogical(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)) };
}
