#pragma once

#include "platform/WindowCapture.h"
#include "platform/x11/X11ClientList.h"

#include <QByteArray>
#include <QString>
#include <optional>

class X11Connection;

// Window capture on an X11 desktop: the window manager's client list (EWMH) with each window's
// process, title, frame (its geometry grown by _NET_FRAME_EXTENTS) and map state, and grabbers
// that read a window's picture with GetImage on an X connection of their own, so that reading
// pictures never holds up the program's shared connection. X11 asks no permission: capture is
// available whenever the X server is.
class X11WindowCapture : public WindowCapture
{
public:
    // display: the X display the grabbers connect to; empty means $DISPLAY. It must be the
    // one `x` is connected to.
    explicit X11WindowCapture(X11Connection &x, QString display = {});

    bool isAvailable() const override;
    QList<CapturedWindow> windows() override;
    QList<quint32> stackingOrder() override;
    // A compositing manager owns the screen's _NET_WM_CM_S selection.
    bool keepsCoveredPictures() const override;
    // One window as it is now, without its program's names; nothing once it is gone.
    std::optional<CapturedWindow> window(quint32 id);
    // The windows of the client list given, with their frames and states as they are now, in
    // their order, less those gone; one round trip for all.
    static QList<CapturedWindow> describe(X11Connection &x, const QList<X11ClientList::Window> &clients);
    std::unique_ptr<WindowGrabber> grabber(quint32 window) const override;

private:
    X11Connection &m_x;
    QByteArray m_display;
};
