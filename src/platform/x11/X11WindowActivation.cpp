/*
 * Turns a process id, or a key that stands for a single window, into requests that the window
 * manager bring windows forward. activate() takes one snapshot of the managed windows, narrows it
 * to those wanted, then asks for each in turn; control runs straight down and leaves early with
 * false when a step yields nothing.
 */
#include "platform/x11/X11WindowActivation.h"

#include "platform/RunningApp.h"
#include "platform/x11/X11Connection.h"

#include <QList>
#include <limits>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

X11WindowActivation::X11WindowActivation(X11Connection &x)
    : m_x(x)
{
}

bool X11WindowActivation::activate(qint32 pid)
{
    // An app known only by its window (it names no process) is that window.
    const std::optional<quint32> ownWindow = RunningApp::windowOf(pid);
    if (pid == 0) {
        return false;
    }
    xcb_ewmh_connection_t *const ewmh = m_x.ewmh();
    if (!ewmh) {
        return false;
    }
    const int screen = m_x.screenNumber();

    // Bottom to top; window managers that keep no stacking list still keep the client list.
    xcb_ewmh_get_windows_reply_t clients {};
    if (!xcb_ewmh_get_client_list_stacking_reply(ewmh, xcb_ewmh_get_client_list_stacking(ewmh, screen),
                                                 &clients, nullptr)
        && !xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, screen), &clients, nullptr)) {
        return false;
    }
    const QList<xcb_window_t> windows(clients.windows, clients.windows + clients.windows_len);
    // The reply owns the array the list was built from, so the copy has to come before the wipe.
    xcb_ewmh_get_windows_reply_wipe(&clients);

    QList<xcb_window_t> owned;
    if (ownWindow) {
        if (windows.contains(*ownWindow)) {
            owned.append(*ownWindow);
        }
    } else {
        // All requests go out before the first reply is awaited, so a hundred windows cost about
        // one round trip instead of a hundred; cookie i belongs to window i.
        QList<xcb_get_property_cookie_t> cookies;
        cookies.reserve(windows.size());
        for (const xcb_window_t listed : windows) {
            cookies.append(xcb_ewmh_get_wm_pid(ewmh, listed));
        }
        for (qsizetype i = 0; i < windows.size(); ++i) {
            uint32_t windowPid = 0;
            if (xcb_ewmh_get_wm_pid_reply(ewmh, cookies.at(i), &windowPid, nullptr)
                && windowPid <= uint32_t(std::numeric_limits<qint32>::max()) && qint32(windowPid) == pid) {
                owned.append(windows.at(i));
            }
        }
    }
    if (owned.isEmpty()) {
        return false;
    }

    xcb_window_t active = XCB_NONE;
    if (!xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, screen), &active, nullptr)) {
        active = XCB_NONE;
    }
    for (const xcb_window_t window : std::as_const(owned)) {
        xcb_ewmh_request_change_active_window(ewmh, screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, active);
    }
    // True means the requests left on a live connection, not that the window manager has obeyed
    // them.
    return xcb_flush(m_x.connection()) > 0 && m_x.isConnected();
}
