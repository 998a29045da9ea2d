#pragma once

#include "platform/FullScreenWatcher.h"
#include "platform/x11/X11FrontWatcher.h"

#include <memory>

class X11Connection;
class X11WatchThread;

// The frames of the shown windows of the active window's program that are full screen by state
// or cover a display (all but 3 px at each edge) without being maximised. X11FrontWatcher
// follows the active window (_NET_ACTIVE_WINDOW) and reads its program's windows on a
// connection and thread of its own, so that windows coming to the front one after another cost
// the main thread no wait for the X server; here they are placed on Qt's displays.
class X11FullScreenWatcher : public FullScreenWatcher
{
    Q_OBJECT

public:
    explicit X11FullScreenWatcher(X11Connection &x, QObject *parent = nullptr);
    ~X11FullScreenWatcher() override;

    QList<QRect> frames() const override { return m_frames; }

private:
    void take(quint32 active, const QList<X11FrontWatcher::Window> &windows);

    // The window in front at the last reading that named one (XCB_NONE: none did), first read
    // when made; nothing when that could not be read.
    std::optional<quint32> m_front;
    QList<QRect> m_frames;
    std::unique_ptr<X11WatchThread> m_watch;
};
