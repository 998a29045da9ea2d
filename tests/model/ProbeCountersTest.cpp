/*
 * Checks named counters that are shared by the whole process and can be bumped from several
 * threads. The switch and the counts outlive a test function, so the order matters: the first test
 * needs counting to be still off and leaves it on. Tests reset the counts before relying on them.
 */
#include "model/diagnostics/ProbeCounters.h"

#include <QTest>
#include <thread>
#include <vector>

class ProbeCountersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsOnlyWhileEnabled()
    {
        ProbeCounters::shared().reset();
        QVERIFY(!ProbeCounters::enabled());
        for (int i = 0; i < 10; ++i) {
            ProbeCounters::bump(Probe::heartbeat);
        }
        // value also gives 0 for a name that is absent, which is why the next test asks contains
        // as well.
        QCOMPARE(ProbeCounters::shared().snapshot().value("heartbeat"), 0);

        ProbeCounters::setEnabled(true);
        ProbeCounters::bump(Probe::heartbeat);
        ProbeCounters::bump(Probe::networkRequest);
        const auto counts = ProbeCounters::shared().snapshot();
        QCOMPARE(counts.value("heartbeat"), 1);
        QCOMPARE(counts.value("networkRequest"), 1);
    }

    void snapshotNamesEveryProbe()
    {
        ProbeCounters::shared().reset();
        const auto counts = ProbeCounters::shared().snapshot();
        QCOMPARE(counts.size(), probeCount);
        for (const char *name :
             { "dockBody", "catalogLookup", "dateFormatterBuild", "installedAppScan", "appleScriptRun" }) {
            QVERIFY(counts.contains(name));
            QCOMPARE(counts.value(name), 0);
        }
    }

    void concurrentBumpsAddUp()
    {
        ProbeCounters::setEnabled(true);
        ProbeCounters::shared().reset();
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([] {
                for (int i = 0; i < 10000; ++i) {
                    ProbeCounters::bump(Probe::iconLoad);
                }
            });
        }
        // All threads must have finished before the snapshot, or it could miss bumps. 8 × 10,000
        // makes 80,000; a lost update would give less.
        for (std::thread &thread : threads) {
            thread.join();
        }
        QCOMPARE(ProbeCounters::shared().snapshot().value("iconLoad"), 80000);
    }
};

QTEST_GUILESS_MAIN(ProbeCountersTest)
#include "ProbeCountersTest.moc"
