#include "services/media/MediaWorker.h"

#include <QMutexLocker>

MediaWorker::MediaWorker(const QString &name)
    : m_context(new QObject)
{
    m_thread.setObjectName(name);
    // The object stays with the thread across its runs, so work posted after a restart is
    // delivered there.
    m_context->moveToThread(&m_thread);
}

MediaWorker::~MediaWorker()
{
    stop();
    delete m_context;
}

void MediaWorker::stop()
{
    if (m_stopped) {
        return;
    }
    m_stopped = true;
    {
        const QMutexLocker lock(&m_mutex);
        m_work.clear();
    }
    // Ends every event loop of the thread, the one a player call waits in too.
    m_thread.quit();
    m_thread.wait();
}

void MediaWorker::setParked(bool parked)
{
    const QMutexLocker lock(&m_mutex);
    m_parked = parked;
    if (parked && m_queued == 0 && m_thread.isRunning() && !m_ending) {
        m_ending = true;
        m_thread.quit();
    }
}

void MediaWorker::post(std::function<void()> work)
{
    if (m_stopped) {
        return;
    }
    QMutexLocker lock(&m_mutex);
    ++m_queued;
    m_work.push_back(std::move(work));
    if (m_ending) {
        // The thread has no work and only leaves its loop: let it go, then start afresh, so
        // nothing is posted to a loop that will not run it.
        lock.unlock();
        m_thread.wait();
        lock.relock();
        m_ending = false;
    }
    if (!m_thread.isRunning()) {
        m_thread.start(QThread::LowPriority);
    }
    QMetaObject::invokeMethod(
        m_context, [this] { drain(); }, Qt::QueuedConnection);
}

void MediaWorker::drain()
{
    // A piece waiting for a player runs the event loop, which delivers this again: the piece
    // further up finishes first and then takes the rest.
    if (m_draining) {
        return;
    }
    m_draining = true;
    for (;;) {
        std::function<void()> work;
        {
            const QMutexLocker lock(&m_mutex);
            if (m_work.empty()) {
                break;
            }
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
        const QMutexLocker lock(&m_mutex);
        --m_queued;
        if (m_queued == 0 && m_parked) {
            m_ending = true;
            m_thread.quit();
        }
    }
    m_draining = false;
}
