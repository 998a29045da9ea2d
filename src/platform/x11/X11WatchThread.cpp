#include "platform/x11/X11WatchThread.h"

#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// How long going waits for the thread: a reply from a server that answers comes well within it.
constexpr std::chrono::milliseconds watchEndBound { 1000 };

// Puts the calling thread behind the main thread where they share a core: a burst of windows
// read here then takes only a small share of the core from the main thread and from Qt's X
// reader, which the main thread waits on. On Linux a nice value belongs to a thread; lowering
// it needs no privilege.
void giveWayToTheMainThread()
{
    constexpr int behind = 10;
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, 0);
    if (now == -1 && errno != 0) {
        return;
    }
    ::setpriority(PRIO_PROCESS, ::gettid(), std::min(now + behind, 19));
}

} // namespace

X11WatchThread::X11WatchThread(const QString &display, const QString &name, QObject *watcher,
                               std::function<void(X11Connection &)> start)
    : m_thread(new QThread)
{
    m_thread->setObjectName(name);
    watcher->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, watcher, &QObject::deleteLater);
    // The connection is the watcher's child: made on the thread, deleted after the watcher's own
    // parts, which may still use it as they go.
    QMetaObject::invokeMethod(
        watcher,
        [watcher, display, start = std::move(start)] {
            giveWayToTheMainThread();
            start(*new X11Connection(display, watcher));
        },
        Qt::QueuedConnection);
    m_thread->start();
}

X11WatchThread::~X11WatchThread()
{
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(watchEndBound.count()))) {
        delete m_thread;
        return;
    }
    qCWarning(lcX11) << "a watcher of other programs' windows did not end in time:" << m_thread->objectName();
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}
