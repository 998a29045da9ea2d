#pragma once

#include <QString>
#include <functional>

class QObject;
class QThread;
class X11Connection;

// A thread with a connection of its own to the X server, for a watcher of other programs'
// windows: there it waits for the server's replies while the main thread goes on, and a burst of
// windows costs the main thread nothing but the results the watcher hands it. The watcher, made
// without a parent, is moved to the thread, where `start` runs first with the thread's
// connection, made there to `display` (empty: $DISPLAY). The watcher, and with it the
// connection, is deleted on the thread when the thread ends, which is when this object goes.
class X11WatchThread
{
public:
    X11WatchThread(const QString &display, const QString &name, QObject *watcher,
                   std::function<void(X11Connection &)> start);
    // Ends the thread. One held in a wait for a server that does not answer is waited for a
    // moment only; it ends by itself once the wait does.
    ~X11WatchThread();

    X11WatchThread(const X11WatchThread &) = delete;
    X11WatchThread &operator=(const X11WatchThread &) = delete;

private:
    QThread *m_thread;
};
