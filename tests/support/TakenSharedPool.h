#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Takes every thread of Qt's shared pool for as long as it lives, then gives them back: work that
// still ends meanwhile took none of them, as work that may wait on a hung folder, process or
// server must not.
class TakenSharedPool
{
public:
    TakenSharedPool()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool &shared = *QThreadPool::globalInstance();
        shared.setMaxThreadCount(1);
        shared.start([this] {
            m_taken.release();
            m_given.acquire();
        });
        m_taken.acquire();
    }
    ~TakenSharedPool()
    {
        m_given.release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    TakenSharedPool(const TakenSharedPool &) = delete;
    TakenSharedPool &operator=(const TakenSharedPool &) = delete;

private:
    const int m_threads;
    QSemaphore m_taken;
    QSemaphore m_given;
};
