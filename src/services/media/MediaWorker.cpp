#include "services/media/MediaWorker.h"

MediaWorker::MediaWorker()
    : m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("Halvorn.media"));
    m_context->moveToThread(&m_thread);
    // The thread removes its object as it ends, queued work with it.
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
}

MediaWorker::~MediaWorker()
{
    stop();
}

void MediaWorker::stop()
{
    if (m_stopped) {
        return;
    }
    m_stopped = true;
    if (!m_thread.isRunning() && !m_thread.isFinished()) {
        delete m_context;
        return;
    }
    m_thread.quit();
    m_thread.wait();
}

void MediaWorker::post(std::function<void()> work)
{
    if (m_stopped) {
        return;
    }
    if (!m_thread.isRunning()) {
        m_thread.start(QThread::LowPriority);
    }
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}
