#include "model/common/BlockingPool.h"

namespace BlockingPool {

QThreadPool &make(int threads)
{
    // Never deleted: deleting it would wait for its tasks.
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    return *pool;
}

} // namespace BlockingPool
