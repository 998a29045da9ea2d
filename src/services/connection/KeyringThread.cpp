#include "services/connection/KeyringThread.h"

#include "model/common/BlockingPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct KeyringThread::State
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void(bool)>> jobs;
    bool started = false;
    bool stopping = false;
};

KeyringThread::KeyringThread()
    : m_state(std::make_shared<State>())
{
}

KeyringThread::~KeyringThread()
{
    std::deque<std::function<void(bool)>> dropped;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        dropped.swap(m_state->jobs);
    }
    m_state->wake.notify_all();
    for (const std::function<void(bool)> &job : dropped) {
        job(true);
    }
}

void KeyringThread::enqueue(std::function<void(bool cancelled)> job)
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(job));
        if (!m_state->started) {
            m_state->started = true;
            // Detached: a call that hangs must not hold up whoever ends this object, nor the
            // process's exit. The thread keeps the state alive until it leaves.
            std::thread([state = m_state] { serve(state); }).detach();
        }
    }
    m_state->wake.notify_one();
}

void KeyringThread::serve(const std::shared_ptr<State> &state)
{
    // Quitting gives the call under way a while to end before the process goes.
    const BlockingPool::Worker running;
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&state] { return state->stopping || !state->jobs.empty(); });
        if (state->stopping) {
            return;
        }
        std::function<void(bool)> job = std::move(state->jobs.front());
        state->jobs.pop_front();
        lock.unlock();
        job(false);
        // What the job holds goes before the next one starts.
        job = nullptr;
        lock.lock();
    }
}
