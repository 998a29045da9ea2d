#include "ui/panels/sections/PanelWork.h"

namespace PanelWork {

QThreadPool &pool()
{
    static QThreadPool *shared = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(2);
        return threads;
    }();
    return *shared;
}

} // namespace PanelWork
