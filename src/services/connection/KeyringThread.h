#pragma once

#include "services/connection/Cancellation.h"

#include <QFuture>
#include <QPromise>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// Runs calls to the keyring one at a time, in the order they came, on a thread of its own: the
// keyring may take long to answer (locked and asking to be unlocked, or hung), and nothing that
// waits for it may hold the thread that asked. The outcome comes back as a future, which a
// coroutine awaits. The thread starts with the first call and, idle, waits without waking.
// Going away never waits for the call under way, which is left to end on its own (it must use
// nothing but its own copies and the store, which outlives the process's last call; quitting
// waits a while for it, see BlockingPool::finish); the calls still queued fail with TaskCancelled.
class KeyringThread
{
public:
    KeyringThread();
    ~KeyringThread();

    KeyringThread(const KeyringThread &) = delete;
    KeyringThread &operator=(const KeyringThread &) = delete;

    // The call's value, or what it threw.
    template<typename Value>
    QFuture<Value> run(std::function<Value()> call)
    {
        auto promise = std::make_shared<QPromise<Value>>();
        QFuture<Value> outcome = promise->future();
        promise->start();
        enqueue([promise, call = std::move(call)](bool cancelled) {
            try {
                if (cancelled) {
                    throw TaskCancelled {};
                }
                if constexpr (std::is_void_v<Value>) {
                    call();
                } else {
                    promise->addResult(call());
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return outcome;
    }

private:
    struct State;

    void enqueue(std::function<void(bool cancelled)> job);
    // The thread's loop: takes the jobs in turn until the object goes.
    static void serve(const std::shared_ptr<State> &state);

    std::shared_ptr<State> m_state;
};
