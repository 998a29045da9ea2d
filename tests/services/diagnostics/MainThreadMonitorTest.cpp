/*
 * Tests the main thread monitor at two levels, and the process CPU clock beside it. The first
 * cases drive the state by hand with made-up times: a tick opens a probe, an answer closes it and
 * records the delay, and the report turns the delays into figures. The later cases run the real
 * monitor against this thread, which must return to its event loop before a probe can be answered.
 * They wait for samples before calling reset, so that there is something to drop.
 */
#include "services/diagnostics/MainThreadMonitor.h"
#include "services/diagnostics/ProcessCost.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using State = MainThreadMonitor::State;

class MainThreadMonitorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void report_data()
    {
        QTest::addColumn<QList<double>>("latencies");
        QTest::addColumn<double>("median");
        QTest::addColumn<double>("p95");
        QTest::addColumn<double>("p99");
        QTest::addColumn<double>("missed");
        QTest::newRow("nothing answered") << QList<double> {} << 0.0 << 0.0 << 0.0 << 0.0;
        // 20 ms is longer than a frame of 1000 / 60, about 16.67 ms, so one frame counts as
        // missed. A delay of exactly one frame, in the next row, counts none.
        QTest::newRow("one of 20 ms") << QList<double> { 0.02 } << 20.0 << 20.0 << 20.0 << 1.0;
        QTest::newRow("one frame is not missed") << QList<double> { 1.0 / 60.0 } << 1000.0 / 60.0
                                                 << 1000.0 / 60.0 << 1000.0 / 60.0 << 0.0;
        // 1 ms … 20 ms, answered in reverse: the median is the 11th smallest, p95 and p99 the largest.
        QList<double> twenty;
        for (int i = 20; i >= 1; --i) {
            twenty.append(i / 1000.0);
        }
        // 17, 18, 19 and 20 ms are longer than a frame, which makes the four missed.
        QTest::newRow("twenty") << twenty << 11.0 << 20.0 << 20.0 << 4.0;
    }

    void report()
    {
        QFETCH(QList<double>, latencies);
        State state;
        double now = 0;
        for (double latency : latencies) {
            // tick() returns true only when no probe is open. Rounds start a second apart, longer
            // than any latency in the table, and each probe is answered before the next tick.
            QVERIFY(state.tick(now));
            state.answer(now + latency, 40000);
            now += 1;
        }
        const QHash<QString, double> report = state.report();
        QCOMPARE(report.size(), 6);
        QCOMPARE(report.value("samples"), double(latencies.size()));
        QFETCH(double, median);
        QFETCH(double, p95);
        QFETCH(double, p99);
        QFETCH(double, missed);
        // Latencies come back as differences of larger numbers, such as 5.015 - 5, so they carry
        // small rounding errors and need a tolerance.
        QVERIFY(qAbs(report.value("medianMs") - median) < 1e-6);
        QVERIFY(qAbs(report.value("p95Ms") - p95) < 1e-6);
        QVERIFY(qAbs(report.value("p99Ms") - p99) < 1e-6);
        QCOMPARE(report.value("framesMissed"), missed);
    }

    void pendingProbeRaisesTheStallAndQueuesNothing()
    {
        State state;
        QVERIFY(state.tick(10.0));
        // The probe from 10.0 is still open, so no second one may go out. The stall grows all the
        // same: 10.25 - 10.0 is 250 ms, reported before any answer has arrived.
        QVERIFY(!state.tick(10.05));
        QVERIFY(!state.tick(10.25));
        QVERIFY(qAbs(state.report().value("maxStallMs") - 250) < 1e-6);
        QCOMPARE(state.report().value("samples"), 0.0);
        state.answer(10.3, 40000);
        // The whole block is one latency.
        QCOMPARE(state.latencies.size(), std::size_t(1));
        QVERIFY(qAbs(state.report().value("maxStallMs") - 300) < 1e-6);
        // An answer without a probe in flight records nothing.
        state.answer(11, 40000);
        QCOMPARE(state.latencies.size(), std::size_t(1));
        QVERIFY(state.tick(11.5));
    }

    void fullListStillRaisesTheStall()
    {
        // The second argument of answer() limits the list. With a limit of 1 the delay from 1 to
        // 1.5 adds no second entry, but it still raises the longest stall to 500 ms.
        State state;
        state.tick(0);
        state.answer(0.01, 1);
        state.tick(1);
        state.answer(1.5, 1);
        QCOMPARE(state.latencies.size(), std::size_t(1));
        QVERIFY(qAbs(state.report().value("maxStallMs") - 500) < 1e-6);
    }

    void resetDropsThePast()
    {
        MainThreadMonitor monitor(0.02);
        monitor.start();
        // The macro runs the event loop while it polls, which lets probes be answered, and it
        // returns as soon as the condition holds. The 30 seconds are only an upper limit for a
        // slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(monitor.report().value("samples") >= 3, 30000);
        monitor.reset();
        const QHash<QString, double> report = monitor.report();
        QCOMPARE(report.value("samples"), 0.0);
        QCOMPARE(report.value("maxStallMs"), 0.0);
    }

    void blockedMainThreadGivesOneLongSample()
    {
        MainThreadMonitor monitor(0.05);
        monitor.start();
        QTRY_VERIFY_WITH_TIMEOUT(monitor.report().value("samples") >= 1, 30000);
        // Drops the samples from the start, so that the figures below describe the block.
        monitor.reset();
        QElapsedTimer blocked;
        blocked.start();
        // Sleeping here never returns to the event loop, so a probe sent meanwhile stays
        // unanswered until the loop ends.
        while (blocked.elapsed() < 300) {
            QThread::msleep(10);
        }
        QTRY_VERIFY_WITH_TIMEOUT(monitor.report().value("framesMissed") >= 1, 30000);
        monitor.stop();
        const QHash<QString, double> report = monitor.report();
        // The probe went out within a tick or two of the block's start and waited for its end.
        QVERIFY2(report.value("p99Ms") >= 150, qPrintable(QString::number(report.value("p99Ms"))));
        // The longest stall cannot be shorter than a percentile taken from the recorded delays.
        QVERIFY(report.value("maxStallMs") >= report.value("p99Ms"));

        // Stopped: a call already queued may still answer, nothing new goes out.
        QTest::qWait(100);
        // The count is taken after late answers have had 100 ms to arrive; from then on it must
        // not move.
        const double samples = monitor.report().value("samples");
        QTest::qWait(400);
        QCOMPARE(monitor.report().value("samples"), samples);
    }

    void cpuTimeNeverDecreases()
    {
        const double before = ProcessCost::cpuSeconds();
        // volatile forces a real read and write in each round, so the compiler cannot remove the
        // loop. The final check accepts an equal value, as the clock may advance in coarse steps.
        volatile double sink = 0;
        for (int i = 0; i < 5'000'000; ++i) {
            sink = sink + i;
        }
        QVERIFY(before >= 0);
        QVERIFY(ProcessCost::cpuSeconds() >= before);
    }
};

QTEST_GUILESS_MAIN(MainThreadMonitorTest)
#include "MainThreadMonitorTest.moc"
