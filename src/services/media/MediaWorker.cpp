#include "services/media/MediaWorker.h"

#include <QMutexLocker>

MediaWorker::MediaWorker()
    : m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("Halvorn.media"));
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
        m_context,
        [this, work = std::move(work)] {
            work();
            finished();
        },
        Qt::QueuedConnection);
}

void MediaWorker::finished()
{
    const QMutexLocker lock(&m_mutex);
    --m_queued;
    if (m_queued == 0 && m_parked) {
        m_ending = true;
        m_thread.quit();
    }
}
