#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>

// Threads for the program's own work that keeps a processor busy (scanning, sorting, decoding,
// drawing) and does not wait on anything outside the program. Never Qt's shared pool: the raster
// engine splits a large fill or a smooth scaling over that pool and the main thread waits for
// every part, so a long job of ours there would hold every paint until it ends. The threads run
// behind the main thread where they share a core, as many as the process may use. Quitting drops
// the work not yet started and gives the work under way a while to end, as for blocking work
// (`BlockingPool::finish`).
namespace BackgroundPool {

QThreadPool &pool();

// Puts the calling thread behind the main thread (a nice value 10 above the process's), once;
// for the threads of this pool and for other threads of the program's own that do such work.
void runBehindMainThread();

// Runs `work` on `on`, behind the main thread.
template<typename Work>
void start(QThreadPool &on, Work work)
{
    on.start([work = std::move(work)]() mutable {
        runBehindMainThread();
        work();
    });
}

// Runs `work` on the pool.
template<typename Work>
void start(Work work)
{
    start(pool(), std::move(work));
}

// Runs `work` on `on`, behind the main thread; the future holds its result, or what it threw.
template<typename Work>
QFuture<std::invoke_result_t<Work &>> run(QThreadPool &on, Work work)
{
    using Result = std::invoke_result_t<Work &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    start(on, [promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Runs `work` on the pool; the future holds its result, or what it threw.
template<typename Work>
QFuture<std::invoke_result_t<Work &>> run(Work work)
{
    return run(pool(), std::move(work));
}

} // namespace BackgroundPool
