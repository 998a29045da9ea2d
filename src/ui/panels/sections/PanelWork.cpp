/*
 * Makes the pool on first use and returns the same one afterwards.
 */
#include "ui/panels/sections/PanelWork.h"

#include "model/common/BlockingPool.h"

namespace PanelWork {

QThreadPool &pool()
{
    static QThreadPool &shared = BlockingPool::make(2);
    return shared;
}

} // namespace PanelWork
