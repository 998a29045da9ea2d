#pragma once

#include "platform/FullScreenWatcher.h"

#include <xcb/xcb.h>

class X11Connection;

// Follows the active window (_NET_ACTIVE_WINDOW) and its _NET_WM_STATE through property changes
// on the shared X connection, and reports the frames of the shown windows of the active window's
// program that are full screen by state or cover a display (all but 3 px at each edge) without
// being maximised.
class X11FullScreenWatcher : public FullScreenWatcher
{
    Q_OBJECT

public:
    explicit X11FullScreenWatcher(X11Connection &x, QObject *parent = nullptr);
    ~X11FullScreenWatcher() override;

    QList<QRect> frames() const override { return m_frames; }

private:
    // True when the event may change what frames() gives.
    bool handle(const xcb_generic_event_t *event);
    void follow(xcb_window_t window);
    xcb_window_t readActive() const;
    QList<QRect> readFrames() const;
    void update();

    X11Connection &m_x;
    xcb_window_t m_active = XCB_NONE;
    // The active window last reported through activeChanged().
    xcb_window_t m_reportedActive = XCB_NONE;
    xcb_atom_t m_activeWindow = XCB_NONE;
    xcb_atom_t m_currentDesktop = XCB_NONE;
    xcb_atom_t m_state = XCB_NONE;
    xcb_atom_t m_fullScreen = XCB_NONE;
    xcb_atom_t m_maximizedVertically = XCB_NONE;
    xcb_atom_t m_maximizedHorizontally = XCB_NONE;
    xcb_atom_t m_pid = XCB_NONE;
    bool m_updatePosted = false;
    QList<QRect> m_frames;
};
