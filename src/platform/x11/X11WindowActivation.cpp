#include "platform/x11/X11WindowActivation.h"

#include <QList>
#include <limits>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

struct X11WindowActivation::Connection
{
    xcb_connection_t *connection = nullptr;
    xcb_ewmh_connection_t ewmh {};
    bool ewmhReady = false;
    int screen = 0;

    ~Connection()
    {
        if (ewmhReady) {
            xcb_ewmh_connection_wipe(&ewmh);
        }
        if (connection) {
            xcb_disconnect(connection);
        }
    }
};

X11WindowActivation::X11WindowActivation(QString display)
    : m_display(std::move(display))
{
    connect();
}

X11WindowActivation::~X11WindowActivation() = default;

bool X11WindowActivation::connect()
{
    auto x = std::make_unique<Connection>();
    const QByteArray displayName = m_display.toLocal8Bit();
    x->connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &x->screen);
    if (xcb_connection_has_error(x->connection)) {
        return false;
    }
    // The replies call frees the cookies and, on failure, wipes what it set up.
    x->ewmhReady
        = xcb_ewmh_init_atoms_replies(&x->ewmh, xcb_ewmh_init_atoms(x->connection, &x->ewmh), nullptr) != 0;
    if (!x->ewmhReady || x->screen < 0 || x->screen >= x->ewmh.nb_screens) {
        return false;
    }
    m_x = std::move(x);
    return true;
}

bool X11WindowActivation::activate(qint32 pid)
{
    if (pid <= 0) {
        return false;
    }
    if (m_x && xcb_connection_has_error(m_x->connection)) {
        m_x.reset();
    }
    if (!m_x && !connect()) {
        return false;
    }
    xcb_ewmh_connection_t *const ewmh = &m_x->ewmh;

    // Bottom to top; window managers that keep no stacking list still keep the client list.
    xcb_ewmh_get_windows_reply_t clients {};
    if (!xcb_ewmh_get_client_list_stacking_reply(ewmh, xcb_ewmh_get_client_list_stacking(ewmh, m_x->screen),
                                                 &clients, nullptr)
        && !xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, m_x->screen), &clients,
                                           nullptr)) {
        return false;
    }
    const QList<xcb_window_t> windows(clients.windows, clients.windows + clients.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&clients);

    QList<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        cookies.append(xcb_ewmh_get_wm_pid(ewmh, window));
    }
    QList<xcb_window_t> owned;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        uint32_t windowPid = 0;
        if (xcb_ewmh_get_wm_pid_reply(ewmh, cookies.at(i), &windowPid, nullptr)
            && windowPid <= uint32_t(std::numeric_limits<qint32>::max()) && qint32(windowPid) == pid) {
            owned.append(windows.at(i));
        }
    }
    if (owned.isEmpty()) {
        return false;
    }

    xcb_window_t active = XCB_NONE;
    if (!xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, m_x->screen), &active,
                                          nullptr)) {
        active = XCB_NONE;
    }
    for (const xcb_window_t window : std::as_const(owned)) {
        xcb_ewmh_request_change_active_window(ewmh, m_x->screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, active);
    }
    return xcb_flush(m_x->connection) > 0 && !xcb_connection_has_error(m_x->connection);
}
