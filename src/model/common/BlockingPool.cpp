/*
 * Keeps one process-wide list of thread pools and a count of separate workers, both behind one
 * mutex. `make` and `Worker` add to them as work appears. `finish` empties the queues, then waits
 * for pools and workers against one shared deadline.
 */
#include "model/common/BlockingPool.h"

#include <QDeadlineTimer>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace BlockingPool {

namespace {

struct Registry
{
    std::mutex mutex;
    std::condition_variable workersDone;
    std::vector<QThreadPool *> pools;
    int workers = 0;
};

// Never destroyed, like the pools it lists: a worker may end after the process's statics are gone.
Registry &registry()
{
    static Registry *made = new Registry;
    return *made;
}

} // namespace

QThreadPool &make(int threads)
{
    // Never deleted: deleting it would wait for its tasks.
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    Registry &all = registry();
    const std::lock_guard lock(all.mutex);
    all.pools.push_back(pool);
    return *pool;
}

Worker::Worker()
{
    Registry &all = registry();
    const std::lock_guard lock(all.mutex);
    ++all.workers;
}

Worker::~Worker()
{
    Registry &all = registry();
    {
        const std::lock_guard lock(all.mutex);
        --all.workers;
    }
    all.workersDone.notify_all();
}

bool finish(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    Registry &all = registry();
    // Waiting happens on a copy, outside the lock: a task that calls `make` or ends a `Worker`
    // needs the same mutex to get on.
    std::vector<QThreadPool *> pools;
    {
        const std::lock_guard lock(all.mutex);
        pools = all.pools;
    }
    bool ended = true;
    for (QThreadPool *pool : pools) {
        pool->clear();
        // The wait stands before `&& ended`, so a pool that timed out doesn't skip the others.
        // With a limit of 2000 ms, a first pool taking 1500 leaves 500 for the rest.
        ended = pool->waitForDone(int(deadline.remainingTime())) && ended;
    }
    std::unique_lock lock(all.mutex);
    return all.workersDone.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(),
                                      [&all] { return all.workers == 0; })
        && ended;
}

} // namespace BlockingPool
