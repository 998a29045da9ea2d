#include "platform/x11/X11WatchThread.h"

#include "model/common/BackgroundPool.h"
#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"

#include <QDeadlineTimer>
#include <QThread>
#include <chrono>

namespace {

// How long going waits for the thread: a reply from a server that answers comes well within it.
constexpr std::chrono::milliseconds watchEndBound { 1000 };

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
            // Behind the main thread where they share a core: a burst of windows read here then
            // takes only a small share of the core from the main thread and from Qt's X reader,
            // which the main thread waits on.
            BackgroundPool::runBehindMainThread();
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
