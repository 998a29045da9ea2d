#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

// One top-level window of the desktop as the capture sees it.
struct CapturedWindow
{
    quint32 id = 0;
    // The owning process; -1 when the window names none.
    qint32 pid = -1;
    // The window's title; empty when it has none.
    QString title;
    // The names the program gave its window (WM_CLASS), which tell which program it is.
    QString instanceName;
    QString className;
    // The window with the frame the window manager draws around it, in the server's pixels
    // from the top-left corner of the screen.
    QRect frame;
    // Shown on screen: mapped and not minimised.
    bool onScreen = false;
    // Full screen: the program's content fills the whole window, with nothing around it.
    bool fullScreen = false;
    // Minimised by the window manager.
    bool minimized = false;
    // Whether the title could be read as text at all; an empty title is still a title.
    bool titleReadable = true;

    bool operator==(const CapturedWindow &) const = default;
};

// Pictures of one window, taken on the one thread that uses it.
class WindowGrabber
{
public:
    virtual ~WindowGrabber() = default;

    // Whether the grabber reached the display at all; a grabber that did not gives nothing.
    virtual bool isValid() const = 0;
    // The window as it is now, without its program's names; nothing once it or the display
    // is gone.
    virtual std::optional<CapturedWindow> describe() = 0;
    // A part of the window's frame as it shows now, in pixels from the frame's top-left corner
    // (a part outside the frame reads black), scaled to `size`: a picture of its own, opaque.
    // Null when it cannot be read.
    virtual QImage grab(const QRect &area, const QSize &size) = 0;
};

// Capture of other programs' windows: the list to choose from and a grabber of one.
class WindowCapture
{
public:
    virtual ~WindowCapture() = default;

    // Whether this session lets windows be captured at all; a Wayland session without X11
    // windows does not.
    virtual bool isAvailable() const = 0;
    // The managed windows, in the window manager's order. Main thread.
    virtual QList<CapturedWindow> windows() = 0;
    // The managed windows from the bottom of the stack to its top; empty when the desktop does
    // not say. Main thread.
    virtual QList<quint32> stackingOrder() { return {}; }
    // Whether a compositing manager keeps every shown window's own picture, also where others
    // cover it.
    virtual bool keepsCoveredPictures() const { return false; }
    // A grabber of the window for the calling thread; callable from any thread.
    virtual std::unique_ptr<WindowGrabber> grabber(quint32 window) const = 0;
};
