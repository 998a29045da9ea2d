/*
 * Starts and stops the service thread and queues work onto it through a context object that lives
 * there.
 */
#include "services/connection/ServiceThread.h"

ServiceThread::ServiceThread()
    : m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("Service readings"));
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

ServiceThread::~ServiceThread()
{
    m_thread.quit();
    // Destroying a QThread that still runs is fatal in Qt, so the end is awaited here.
    m_thread.wait();
}

void ServiceThread::post(std::function<void()> start)
{
    QMetaObject::invokeMethod(m_context, std::move(start));
}
