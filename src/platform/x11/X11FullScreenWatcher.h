#pragma once

#include "platform/FullScreenWatcher.h"

#include <QString>
#include <memory>
#include <xcb/xcb.h>

class QSocketNotifier;

// Follows the active window (_NET_ACTIVE_WINDOW) and its _NET_WM_STATE through property changes
// on a connection of its own, and reports the window's frame while it is full screen.
class X11FullScreenWatcher : public FullScreenWatcher
{
    Q_OBJECT

public:
    // display: the X display to connect to; empty means $DISPLAY.
    explicit X11FullScreenWatcher(const QString &display = {}, QObject *parent = nullptr);
    ~X11FullScreenWatcher() override;

    QList<QRect> frames() const override { return m_frames; }

private:
    struct Connection;

    // True when the event may change what frames() gives.
    bool handle(const xcb_generic_event_t *event);
    void readEvents();
    void follow(uint32_t window);
    QList<QRect> readFrames() const;

    std::unique_ptr<Connection> m_x;
    QSocketNotifier *m_notifier = nullptr;
    QList<QRect> m_frames;
};
