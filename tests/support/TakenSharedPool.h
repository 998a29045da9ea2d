#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Takes every thread of Qt's shared pool (or of the pool given) for as long as it lives, then gives
// them back: work that still ends meanwhile took none of them, as work that may wait on a hung
// folder, process or server, or that would hold every paint, must not.
class TakenSharedPool
{
public:
    explicit TakenSharedPool(QThreadPool &pool = *QThreadPool::globalInstance())
        : m_pool(pool)
        , m_threads(pool.maxThreadCount())
    {
        m_pool.setMaxThreadCount(1);
        m_pool.start([this] {
            m_taken.release();
            m_given.acquire();
        });
        m_taken.acquire();
    }
    ~TakenSharedPool()
    {
        m_given.release();
        m_pool.waitForDone();
        m_pool.setMaxThreadCount(m_threads);
    }
    TakenSharedPool(const TakenSharedPool &) = delete;
    TakenSharedPool &operator=(const TakenSharedPool &) = delete;

private:
    QThreadPool &m_pool;
    const int m_threads;
    QSemaphore m_taken;
    QSemaphore m_given;
};
