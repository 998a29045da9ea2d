#include "model/common/BlockingPool.h"

#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

// What quitting relies on: `finish` drops the work not yet started, waits for the work under way
// (in the pools and on threads of their own) and says when some of it will not end.
class BlockingPoolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void finishWaitsForWorkUnderWayAndDropsTheRest()
    {
        QThreadPool &pool = BlockingPool::make(1);
        QSemaphore started;
        QSemaphore release;
        std::atomic<bool> runningEnded = false;
        std::atomic<bool> queuedRan = false;
        pool.start([&] {
            started.release();
            release.acquire();
            runningEnded = true;
        });
        pool.start([&] { queuedRan = true; });
        std::atomic<bool> workerEnded = false;
        std::thread worker([&] {
            const BlockingPool::Worker counted;
            started.release();
            release.acquire();
            workerEnded = true;
        });
        started.acquire(2);

        // Both ends of the work come while `finish` already waits.
        std::thread releaser([&] {
            std::this_thread::sleep_for(200ms);
            release.release(2);
        });
        QVERIFY(BlockingPool::finish(60s));
        QVERIFY(runningEnded);
        QVERIFY(workerEnded);
        QVERIFY(!queuedRan);
        releaser.join();
        worker.join();

        // The pool takes new work afterwards.
        std::atomic<bool> later = false;
        pool.start([&] { later = true; });
        QVERIFY(pool.waitForDone(60000));
        QVERIFY(later);
    }

    void finishSaysWhenWorkHangs_data()
    {
        QTest::addColumn<bool>("onItsOwnThread");
        QTest::newRow("in a pool") << false;
        QTest::newRow("on a thread of its own") << true;
    }
    void finishSaysWhenWorkHangs()
    {
        QFETCH(bool, onItsOwnThread);
        QSemaphore started;
        QSemaphore release;
        std::thread worker;
        if (onItsOwnThread) {
            worker = std::thread([&] {
                const BlockingPool::Worker counted;
                started.release();
                release.acquire();
            });
        } else {
            BlockingPool::make(1).start([&] {
                started.release();
                release.acquire();
            });
        }
        started.acquire();
        QVERIFY(!BlockingPool::finish(50ms));

        release.release();
        QVERIFY(BlockingPool::finish(60s));
        if (worker.joinable()) {
            worker.join();
        }
    }
};

QTEST_GUILESS_MAIN(BlockingPoolTest)
#include "BlockingPoolTest.moc"
