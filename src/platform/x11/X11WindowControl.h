#pragma once

#include "platform/WindowControl.h"
#include "platform/x11/X11WindowCapture.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class X11Connection;
class X11WatchThread;

// Other programs' windows on an X11 desktop, through the window manager (EWMH): the list as
// X11WindowListWatcher follows it on a connection and thread of its own, so that listing a
// thousand windows costs no wait for the X server; one window as the window capture reads it
// now; requests as a pager sends them (_NET_ACTIVE_WINDOW, WM_CHANGE_STATE, _NET_CLOSE_WINDOW,
// _NET_MOVERESIZE_WINDOW). The window manager carries requests out on its own time; each
// request waits up to 150 ms for its effect to show, and the list takes the window as it was
// read then, ahead of the watcher. Whether the window manager is trusted, and the room other
// programs' windows reserve along the screen's edges, come from the watcher too. The list is
// converted to Qt's coordinates once: read again unchanged, it is the same list, shared.
class X11WindowControl : public WindowControl
{
public:
    // procRoot: the /proc tree launch dates are read from.
    explicit X11WindowControl(X11Connection &x, QString procRoot = QStringLiteral("/proc"));
    ~X11WindowControl() override;

    bool isTrusted() override;
    QList<ControlledWindow> windows() override;
    std::optional<ControlledWindow> window(quint32 id) override;
    std::optional<quint32> activeWindow() override;
    std::optional<QDateTime> launchDate(qint32 pid) override;
    QList<DisplayArea> displays() override;

    bool activate(quint32 id) override;
    bool setMinimized(quint32 id, bool minimized) override;
    bool close(quint32 id) override;
    bool moveResize(quint32 id, const QRectF &frame) override;

    // The struts of other programs' windows that reserve room along the screen's edges, in the
    // server's pixels (each the twelve numbers of _NET_WM_STRUT_PARTIAL or the four of
    // _NET_WM_STRUT), as the watcher last read them; nothing before its first reading.
    const std::optional<QList<QList<uint32_t>>> &reservations() const { return m_reserved; }
    // Calls `changed` on this thread at the watcher's first reading of the reservations and
    // whenever they change, while `receiver` lives; one receiver at a time.
    void followReservations(QObject *receiver, std::function<void()> changed);

private:
    // Takes the watcher's list (or the server's, before the watcher's first), to be converted
    // when next read.
    void setListed(const QList<CapturedWindow> &windows);
    bool exists(quint32 id);
    // Reads the window until `done` holds for it (or for its absence) or the wait is over, and
    // lists it as last read.
    void settle(quint32 id, const std::function<bool(const std::optional<ControlledWindow> &)> &done);

    X11Connection &m_x;
    X11WindowCapture m_capture;
    QString m_procRoot;
    // The windows as the watcher last listed them, in the server's pixels; nothing before its
    // first list.
    std::optional<QList<CapturedWindow>> m_listed;
    // The list as windows() last gave it, and the displays it was placed on; nothing once the
    // list changed.
    std::optional<QList<ControlledWindow>> m_controlled;
    QList<std::pair<QRect, qreal>> m_controlledScales;
    // As the watcher last read them; nothing before its first reading.
    std::optional<bool> m_trusted;
    std::optional<QList<QList<uint32_t>>> m_reserved;
    QPointer<QObject> m_reservationsReceiver;
    std::function<void()> m_reservationsChanged;
    // Takes the watcher's lists on this thread; goes after the watcher's thread has ended.
    QObject m_receiver;
    std::unique_ptr<X11WatchThread> m_watch;
};
