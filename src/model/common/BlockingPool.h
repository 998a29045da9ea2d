#pragma once

#include <QThreadPool>
#include <chrono>

// Threads for work that may wait without a limit on something outside the program: a folder on a
// slow or hung mount, /proc of a stuck process, a server that stops answering. Such work never
// takes a thread of Qt's shared pool, which the rest of the program queues behind and which
// quitting waits for without a limit. Each kind of work makes one pool and keeps it for the life
// of the process; its bound keeps work that hangs from piling up threads. Quitting drops the
// work not yet started and gives the work under way a while to end (`finish`).
namespace BlockingPool {

// A new pool of at most `threads` threads, for the life of the process.
QThreadPool &make(int threads);

// Counts work on a thread of its own (not a pool's) as under way for as long as it lives, so
// that `finish` waits for it as for the pools' work.
class Worker
{
public:
    Worker();
    ~Worker();

    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;
};

// Drops the work every pool still has queued and waits up to `limit` for the work under way in
// the pools and in `Worker`s. True once all of it has ended; false when some still runs, hung on
// what it waits for: the process must then end without tearing down what that work may still
// touch.
bool finish(std::chrono::milliseconds limit);

} // namespace BlockingPool
