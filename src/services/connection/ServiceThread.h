#pragma once

#include <QFuture>
#include <QPromise>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <type_traits>
#include <utility>

// A thread of its own for the program's service requests: the readings of remote widgets and the
// requests a panel makes. Building requests, TLS, credential reads and answer parsing run there
// with that thread's own network session, so a refresh of many widgets or a large answer never
// holds the main thread; only the finished values come back. Idle, the thread waits without
// waking.
class ServiceThread
{
public:
    ServiceThread();
    // Stops the thread; work still running there is dropped without an answer.
    ~ServiceThread();

    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;

    // Starts the task that `work` makes on the service thread, and returns its value or throws
    // its error on the calling thread. Whatever `work` captures is used on the service thread.
    template<typename Work>
    std::invoke_result_t<Work> run(Work work)
    {
        using Value = typename std::invoke_result_t<Work>::value_type;
        auto promise = std::make_shared<QPromise<Value>>();
        QFuture<Value> outcome = promise->future();
        promise->start();
        post([work = std::move(work), promise]() mutable { settle<Value>(std::move(work), promise); });
        co_return co_await outcome;
    }

private:
    void post(std::function<void()> start);

    // Runs on the service thread and hands the outcome to the waiting thread through the
    // promise. The work, and all it holds of the waiting thread's objects, is gone before the
    // outcome is handed over, so those objects are last released on their own thread.
    template<typename Value, typename Work>
    static QCoro::Task<> settle(Work work, std::shared_ptr<QPromise<Value>> promise)
    {
        std::optional<Value> value;
        std::exception_ptr failure;
        try {
            std::optional<Work> held(std::move(work));
            QCoro::Task<Value> task = (*held)();
            held.reset();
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

    QThread m_thread;
    // Lives on the service thread: work handed to it runs there.
    QObject *m_context;
};
