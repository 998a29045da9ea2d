#include "services/connection/ServiceThread.h"

#include <QPromise>
#include <memory>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <utility>

namespace {

// Runs on the service thread and hands the outcome to the waiting thread through the promise.
// The reading, and all it holds of the waiting thread's objects, is gone before the outcome is
// handed over, so those objects are last released on their own thread.
QCoro::Task<> settleReading(std::function<QCoro::Task<RemoteValue>()> reading,
                            std::shared_ptr<QPromise<RemoteValue>> promise)
{
    std::optional<RemoteValue> value;
    std::exception_ptr failure;
    try {
        QCoro::Task<RemoteValue> task = std::exchange(reading, nullptr)();
        value = co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    if (value) {
        promise->addResult(std::move(*value));
    } else {
        promise->setException(failure);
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
