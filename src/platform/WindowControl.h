#pragma once

#include "model/windows/WindowPlacement.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// One top-level window of another program as the window manager lists it.
struct ControlledWindow
{
    // The window's id on the display (an X id).
    quint32 id = 0;
    // The owning process; 0 when the window names none.
    qint32 pid = 0;
    QString title;
    // The window with the frame the window manager draws around it, in Qt's global coordinates.
    QRectF frame;
    bool minimized = false;
    // Mapped and not minimised: it shows on the current desktop.
    bool shown = false;
    bool fullScreen = false;
    // Whether the title could be read as text at all; an empty title is still a title.
    bool titleReadable = true;

    bool operator==(const ControlledWindow &) const = default;
};

// Other programs' windows: listing them and asking the window manager to activate, minimise,
// restore, close, move and resize them. Requests return once the window manager has carried
// them out or a short wait has passed, so a read right after sees their effect. Main thread.
class WindowControl
{
public:
    virtual ~WindowControl() = default;

    // Whether the window manager follows the standard that makes other windows controllable
    // (EWMH, with full-screen windows and moves on request).
    virtual bool isTrusted() = 0;
    // The managed windows in the window manager's order, also minimised ones and those on other
    // desktops.
    virtual QList<ControlledWindow> windows() = 0;
    // One window as it is now; nothing once it is gone.
    virtual std::optional<ControlledWindow> window(quint32 id) = 0;
    // The window in front; nothing when none is.
    virtual std::optional<quint32> activeWindow() = 0;
    // When the process started; nothing when it no longer runs.
    virtual std::optional<QDateTime> launchDate(qint32 pid) = 0;
    // The displays, the primary first.
    virtual QList<DisplayArea> displays() = 0;

    // Each is false when the request could not be made, mostly because the window is gone.
    virtual bool activate(quint32 id) = 0;
    virtual bool setMinimized(quint32 id, bool minimized) = 0;
    // Asks the program to close the window; false also when the program does not take such
    // requests (closing it would mean killing it).
    virtual bool close(quint32 id) = 0;
    // Places the window's frame (Qt's global coordinates).
    virtual bool moveResize(quint32 id, const QRectF &frame) = 0;
};
