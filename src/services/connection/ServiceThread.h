#pragma once

#include "services/connection/RemoteValue.h"

#include <QThread>
#include <functional>
#include <qcoro/qcorotask.h>

// A thread of its own for the readings of remote widgets. Building requests, TLS, credential
// reads and answer parsing run there with that thread's own network session, so a refresh of
// many widgets never holds the main thread; only the finished values come back. Idle, the
// thread waits without waking.
class ServiceThread
{
public:
    ServiceThread();
    // Stops the thread; readings still running there are dropped without an answer.
    ~ServiceThread();

    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;

    // Starts the reading that `reading` makes on the service thread, and returns its value or
    // throws its error on the calling thread. Whatever `reading` captures is used on the
    // service thread.
    QCoro::Task<RemoteValue> run(std::function<QCoro::Task<RemoteValue>()> reading);

private:
    QThread m_thread;
    // Lives on the service thread: work handed to it runs there.
    QObject *m_context;
};
