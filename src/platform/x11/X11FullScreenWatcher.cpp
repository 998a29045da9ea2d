#include "platform/x11/X11FullScreenWatcher.h"

#include "model/windows/WindowPlacement.h"
#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"
#include "platform/x11/X11WatchThread.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

X11FullScreenWatcher::X11FullScreenWatcher(X11Connection &x, QObject *parent)
    : FullScreenWatcher(parent)
{
    if (!x.isConnected()) {
        qCInfo(lcX11) << "no X server: full-screen windows are not watched";
        return;
    }
    // The window in front now, read here once: a window that comes to the front before the
    // watcher's first reading is then still another window coming to the front.
    xcb_ewmh_connection_t *const ewmh = x.ewmh();
    xcb_window_t front = XCB_NONE;
    if (ewmh
        && xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, x.screenNumber()), &front,
                                            nullptr)) {
        m_front = front;
    }
    auto *watcher = new X11FrontWatcher;
    connect(watcher, &X11FrontWatcher::read, this, &X11FullScreenWatcher::take);
    m_watch = std::make_unique<X11WatchThread>(x.display(), u"front window"_s, watcher,
                                               [watcher](X11Connection &own) { watcher->start(own); });
    connect(&x, &X11Connection::lost, this,
            [] { qCWarning(lcX11) << "lost the X server: full-screen windows are no longer watched"; });
}

X11FullScreenWatcher::~X11FullScreenWatcher() = default;

void X11FullScreenWatcher::take(quint32 active, const QList<X11FrontWatcher::Window> &windows)
{
    QList<WindowPlacement::ShownWindow> shown;
    for (const X11FrontWatcher::Window &window : windows) {
        if (!window.maximized || window.fullScreen) {
            shown.append(
                { QRectF(X11Support::toLogical(window.frame)), window.minimized, window.fullScreen });
        }
    }
    QList<QRectF> displays;
    for (const QScreen *screen : QGuiApplication::screens()) {
        displays.append(QRectF(screen->geometry()));
    }
    QList<QRect> frames;
    for (const QRectF &frame : WindowPlacement::fullScreenFrames(shown, displays)) {
        frames.append(frame.toRect());
    }
    // A first reading with nothing read before tells what is in front, not that something else
    // came there; nor is a moment with no window in front, as while the window manager hands
    // the focus on.
    const bool activeChanged = m_front && active != XCB_NONE && active != *m_front;
    if (!m_front || active != XCB_NONE) {
        m_front = active;
    }
    if (frames != m_frames) {
        m_frames = std::move(frames);
        Q_EMIT changed();
    }
    if (activeChanged) {
        Q_EMIT this->activeChanged();
    }
}
