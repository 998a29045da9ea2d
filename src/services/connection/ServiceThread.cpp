#include "services/connection/ServiceThread.h"

#include <QPromise>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace {

// Runs on the service thread and hands the outcome to the waiting thread through the promise.
QCoro::Task<> settleReading(std::function<QCoro::Task<RemoteValue>()> reading,
                            std::shared_ptr<QPromise<RemoteValue>> promise)
{
    try {
        QCoro::Task<RemoteValue> task = reading();
        promise->addResult(co_await task);
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

} // namespace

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
    m_thread.wait();
}

QCoro::Task<RemoteValue> ServiceThread::run(std::function<QCoro::Task<RemoteValue>()> reading)
{
    auto promise = std::make_shared<QPromise<RemoteValue>>();
    QFuture<RemoteValue> outcome = promise->future();
    promise->start();
    QMetaObject::invokeMethod(m_context,
                              [reading = std::move(reading), promise] { settleReading(reading, promise); });
    co_return co_await outcome;
}
