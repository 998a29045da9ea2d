#include "platform/Clock.h"

#include <QTest>
#include <memory>

using namespace std::chrono_literals;

// The wall clock's work on real timers: it runs once after its delay, runs once more when armed
// again (also from inside itself, as a beat re-arms), moves when armed again while it waits, and
// never runs once its handle is gone.
class SystemClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void againRunsTheWorkOnceMore()
    {
        int runs = 0;
        const std::unique_ptr<ScheduledWork> work = Clock::system().schedule(5ms, [&] { ++runs; });
        QTRY_COMPARE(runs, 1);
        QVERIFY(work->again(5ms));
        QTRY_COMPARE(runs, 2);
        // Once more, not from then on.
        QTest::qWait(100);
        QCOMPARE(runs, 2);
    }

    void workArmsItselfAgain()
    {
        int runs = 0;
        std::unique_ptr<ScheduledWork> work;
        work = Clock::system().schedule(5ms, [&] {
            if (++runs < 3) {
                QVERIFY(work->again(5ms));
            }
        });
        QTRY_COMPARE(runs, 3);
        QTest::qWait(100);
        QCOMPARE(runs, 3);
    }

    void againMovesWaitingWork()
    {
        int runs = 0;
        const std::unique_ptr<ScheduledWork> work = Clock::system().schedule(1h, [&] { ++runs; });
        QVERIFY(work->again(5ms));
        QTRY_COMPARE(runs, 1);

        // Put off again while it waits: only the later time counts.
        QVERIFY(work->again(5ms));
        QVERIFY(work->again(1h));
        QTest::qWait(100);
        QCOMPARE(runs, 1);
    }

    void droppedWorkNeverRuns()
    {
        int runs = 0;
        std::unique_ptr<ScheduledWork> work = Clock::system().schedule(5ms, [&] { ++runs; });
        QVERIFY(work->again(10ms));
        work.reset();
        QTest::qWait(100);
        QCOMPARE(runs, 0);
    }
};

QTEST_GUILESS_MAIN(SystemClockTest)
#include "SystemClockTest.moc"
