#include "ui/panels/sections/PanelWork.h"

#include "model/common/BlockingPool.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace PanelWork {

QThreadPool &pool()
{
    static QThreadPool &shared = BlockingPool::make(2);
    return shared;
}

void runBehindMainThread()
{
    // On Linux a nice value belongs to a thread; a thread may lower its own without privileges,
    // though not raise it back, which the pool's threads never need.
    static thread_local bool lowered = false;
    if (lowered) {
        return;
    }
    lowered = true;
    constexpr int behind = 10;
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, 0);
    if (now == -1 && errno != 0) {
        return;
    }
    ::setpriority(PRIO_PROCESS, ::gettid(), std::min(now + behind, 19));
}

} // namespace PanelWork
