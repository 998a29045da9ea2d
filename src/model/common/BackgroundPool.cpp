#include "model/common/BackgroundPool.h"

#include "model/common/BlockingPool.h"

#include <QThread>
#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace BackgroundPool {

QThreadPool &pool()
{
    // As wide as Qt's shared pool was for this work: a scan may read several folders at once.
    static QThreadPool &made = BlockingPool::make(std::max(QThread::idealThreadCount(), 1));
    return made;
}

void runBehindMainThread()
{
    // On Linux a nice value belongs to a thread; a thread may lower its own without privileges,
    // though not raise it back, which these threads never need.
    static thread_local bool lowered = false;
    if (lowered) {
        return;
    }
    lowered = true;
    constexpr int behind = 10;
    errno = 0;
    // Measured from the main thread's (its id is the process's): a thread started by a lowered
    // one starts lowered and would otherwise go lower still.
    const int now = ::getpriority(PRIO_PROCESS, ::getpid());
    if (now == -1 && errno != 0) {
        return;
    }
    ::setpriority(PRIO_PROCESS, ::gettid(), std::min(now + behind, 19));
}

} // namespace BackgroundPool
