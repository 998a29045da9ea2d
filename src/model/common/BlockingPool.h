#pragma once

#include <QThreadPool>

// Threads for work that may wait without a limit on something outside the program: a folder on a
// slow or hung mount, /proc of a stuck process, a server that stops answering. Such work never
// takes a thread of Qt's shared pool, which the rest of the program queues behind and which
// quitting waits for. Each kind of work makes one pool and keeps it: the pool is never destroyed,
// so quitting waits for none of its tasks, and its bound keeps work that hangs from piling up
// threads.
namespace BlockingPool {

// A new pool of at most `threads` threads, for the life of the process.
QThreadPool &make(int threads);

} // namespace BlockingPool
