#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

class X11ClientList;
class X11Connection;

// The window in front and its program's windows, followed on a thread of its own
// (X11WatchThread): the active window (_NET_ACTIVE_WINDOW) and, unless it is this program's own,
// where its program's shown and minimised windows are and whether each is full screen or
// maximised. Read again when another window comes to the front, when the active one moves, shows,
// hides, goes or changes state, and when the desktop changes; what goes with each reading is
// handed on as `read` when it differs from the last.
class X11FrontWatcher : public QObject
{
    Q_OBJECT

public:
    struct Window
    {
        // With the frame the window manager draws around it, in the server's pixels.
        QRect frame;
        bool minimized = false;
        bool fullScreen = false;
        bool maximized = false;

        bool operator==(const Window &) const = default;
    };

    X11FrontWatcher();
    ~X11FrontWatcher() override;

    // On the watcher's thread, with its connection: follows the window in front from now on.
    void start(X11Connection &x);

Q_SIGNALS:
    // The active window (XCB_NONE when none is) and the windows of its program.
    void read(quint32 active, const QList<X11FrontWatcher::Window> &windows);

private:
    // True when the event may change what is read.
    bool handle(const xcb_generic_event_t *event);
    void follow(xcb_window_t window);
    xcb_window_t readActive() const;
    QList<Window> readWindows() const;
    void scanLater();
    void scan();

    X11Connection *m_x = nullptr;
    // Which program each window of the client list belongs to.
    std::unique_ptr<X11ClientList> m_clients;
    xcb_window_t m_active = XCB_NONE;
    bool m_activeStale = false;
    xcb_atom_t m_activeWindow = XCB_NONE;
    xcb_atom_t m_currentDesktop = XCB_NONE;
    xcb_atom_t m_state = XCB_NONE;
    xcb_atom_t m_maximizedVertically = XCB_NONE;
    xcb_atom_t m_maximizedHorizontally = XCB_NONE;
    xcb_atom_t m_pid = XCB_NONE;
    bool m_scanPosted = false;
    // What was handed on last.
    std::optional<std::pair<xcb_window_t, QList<Window>>> m_told;
};
