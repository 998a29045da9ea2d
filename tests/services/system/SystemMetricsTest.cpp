#include "services/system/SystemMetrics.h"

#include "model/diagnostics/ProbeCounters.h"
#include "support/FakeMachineLoad.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A holder over counters the test sets, on a clock that moves two seconds a sample.
struct Metrics
{
    ManualClock clock;
    FakeMachineLoad *load = new FakeMachineLoad;
    SystemMetrics metrics { clock, std::unique_ptr<MachineLoad>(load) };

    void sample()
    {
        clock.advance(2s);
        metrics.sample();
    }
};

} // namespace

class SystemMetricsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsEmpty();
    void slowReadingsCountdown_data();
    void slowReadingsCountdown();
    void slowReadingsOnTheFirstAndEverySixteenthSample();
    void historiesKeepNewestForty();
    void historiesTakeMemoryPercentAndDownload();
    void overlongHistoryIsCutBack();
    void everySampleTakesEveryReading();
    void theRateIsMeasuredOnTimeThatIsNeverSet_data();
    void theRateIsMeasuredOnTimeThatIsNeverSet();
};

void SystemMetricsTest::startsEmpty()
{
    Metrics t;
    const SystemMetrics &metrics = t.metrics;
    QCOMPARE(metrics.snapshot().cpu, 0.0);
    QCOMPARE(metrics.snapshot().memoryTotal, 0.0);
    QVERIFY(!metrics.snapshot().battery);
    QVERIFY(metrics.cpuHistory().isEmpty());
    QVERIFY(metrics.ramHistory().isEmpty());
    QVERIFY(metrics.networkHistory().isEmpty());
    QVERIFY(!metrics.isNeeded());
    // Nothing is read until the first sample, which is a slow one.
    QCOMPARE(t.load->diskReads, 0);
    QCOMPARE(metrics.samplesUntilSlowRefresh(), 0);
}

void SystemMetricsTest::slowReadingsCountdown_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("countdown");

    // A countdown of 15 right after a sample means that sample was slow.
    QTest::newRow("1st is slow") << 1 << 15;
    QTest::newRow("2nd is ordinary") << 2 << 14;
    QTest::newRow("16th is ordinary") << 16 << 0;
    QTest::newRow("17th is slow") << 17 << 15;
    QTest::newRow("32nd is ordinary") << 32 << 0;
    QTest::newRow("33rd is slow") << 33 << 15;
}

void SystemMetricsTest::slowReadingsCountdown()
{
    QFETCH(int, samples);
    QFETCH(int, countdown);

    Metrics t;
    for (int index = 0; index < samples; ++index) {
        t.sample();
    }
    QCOMPARE(t.metrics.samplesUntilSlowRefresh(), countdown);
}

void SystemMetricsTest::slowReadingsOnTheFirstAndEverySixteenthSample()
{
    ProbeCounters::setEnabled(true);
    ProbeCounters::shared().reset();
    Metrics t;
    t.load->charge = 80;
    QList<int> diskSamples;
    QList<int> batterySamples;
    qint64 disks = 0;
    qint64 batteries = 0;
    for (int sample = 1; sample <= 33; ++sample) {
        t.sample();
        const QHash<QString, qint64> counts = ProbeCounters::shared().snapshot();
        if (counts.value(QStringLiteral("diskCapacityRead")) > disks) {
            diskSamples.append(sample);
        }
        if (counts.value(QStringLiteral("powerSourceRead")) > batteries) {
            batterySamples.append(sample);
        }
        disks = counts.value(QStringLiteral("diskCapacityRead"));
        batteries = counts.value(QStringLiteral("powerSourceRead"));
        // Ordinary samples carry the battery of the last slow one.
        QCOMPARE(t.metrics.snapshot().battery, std::optional(80.0));
    }

    // A slow sample with counting off counts nothing.
    ProbeCounters::setEnabled(false);
    ProbeCounters::shared().reset();
    Metrics uncounted;
    uncounted.sample();
    ProbeCounters::setEnabled(true);
    QCOMPARE(ProbeCounters::shared().snapshot().value(QStringLiteral("diskCapacityRead")), 0);
    QCOMPARE(ProbeCounters::shared().snapshot().value(QStringLiteral("powerSourceRead")), 0);
    QCOMPARE(diskSamples, QList<int>({ 1, 17, 33 }));
    QCOMPARE(batterySamples, QList<int>({ 1, 17, 33 }));
    QCOMPARE(t.load->diskReads, 3);
    QCOMPARE(t.load->batteryReads, 3);
}

void SystemMetricsTest::historiesKeepNewestForty()
{
    Metrics t;
    QSignalSpy changed(&t.metrics, &SystemMetrics::changed);
    QVERIFY(changed.isValid());

    for (int index = 1; index <= 41; ++index) {
        // Each sample reads one more megabyte received: a rate of 500 kB a second.
        t.load->totals = MachineLoad::ByteTotals { quint64(index) * 1'000'000, 0 };
        t.sample();
    }
    QCOMPARE(t.metrics.cpuHistory().size(), 40);
    QCOMPARE(t.metrics.ramHistory().size(), 40);
    QCOMPARE(t.metrics.networkHistory().size(), 40);
    // The first sample's rate (none yet) is gone.
    QCOMPARE(t.metrics.networkHistory().first(), 500'000.0);
    QCOMPARE(t.metrics.networkHistory().last(), 500'000.0);
    // One change per sample, so a view draws once per reading.
    QCOMPARE(changed.count(), 41);
}

void SystemMetricsTest::historiesTakeMemoryPercentAndDownload()
{
    Metrics t;
    t.load->ticks = MachineLoad::CpuTicks {};
    t.load->totals = MachineLoad::ByteTotals { 0, 0 };
    t.sample();
    t.load->ticks = MachineLoad::CpuTicks { { 25, 0, 0, 75 } };
    t.load->totals = MachineLoad::ByteTotals { 4096, 1024 };
    t.sample();

    QCOMPARE(t.metrics.snapshot().cpu, 25.0);
    QCOMPARE(t.metrics.cpuHistory(), QList<double>({ 0, 25 }));
    // The percentage, never bytes; the download rate, never the upload rate.
    QCOMPARE(t.metrics.ramHistory(), QList<double>({ 25, 25 }));
    QCOMPARE(t.metrics.networkHistory(), QList<double>({ 0, 2048 }));
}

void SystemMetricsTest::overlongHistoryIsCutBack()
{
    Metrics t;
    QList<double> preset;
    for (int index = 0; index < 50; ++index) {
        preset.append(index);
    }
    t.metrics.setCpuHistory(preset);
    t.load->ticks = MachineLoad::CpuTicks {};
    t.sample();
    t.load->ticks = MachineLoad::CpuTicks { { 99, 0, 0, 1 } };
    t.sample();

    QCOMPARE(t.metrics.cpuHistory().size(), 40);
    // The 38 newest preset values, then the two new ones.
    QCOMPARE(t.metrics.cpuHistory().first(), 12.0);
    QCOMPARE(t.metrics.cpuHistory().at(37), 49.0);
    QCOMPARE(t.metrics.cpuHistory().last(), 99.0);
}

// Each sample takes every reading, whichever metric views are shown, and the three histories grow
// together.
void SystemMetricsTest::everySampleTakesEveryReading()
{
    Metrics t;
    for (int index = 0; index < 3; ++index) {
        t.sample();
    }
    QCOMPARE(t.load->cpuReads, 3);
    QCOMPARE(t.load->memoryReads, 3);
    QCOMPARE(t.load->networkReads, 3);
    QCOMPARE(t.metrics.cpuHistory().size(), 3);
    QCOMPARE(t.metrics.ramHistory().size(), 3);
    QCOMPARE(t.metrics.networkHistory().size(), 3);
}

// The wall clock set between two samples leaves the rate as the traffic made it: not nothing
// for a clock set back, not a trickle for one set forward.
void SystemMetricsTest::theRateIsMeasuredOnTimeThatIsNeverSet_data()
{
    QTest::addColumn<qint64>("clockSet");
    QTest::newRow("the clock left alone") << qint64(0);
    QTest::newRow("the clock set back an hour") << qint64(-3'600'000);
    QTest::newRow("the clock set forward a day") << qint64(86'400'000);
}

void SystemMetricsTest::theRateIsMeasuredOnTimeThatIsNeverSet()
{
    QFETCH(qint64, clockSet);
    Metrics t;
    t.load->totals = MachineLoad::ByteTotals { 0, 0 };
    t.sample();
    t.load->totals = MachineLoad::ByteTotals { 1'000'000, 200'000 };
    t.clock.stepWallClock(std::chrono::milliseconds(clockSet));
    t.sample();
    QCOMPARE(t.metrics.snapshot().download, 500'000.0);
    QCOMPARE(t.metrics.snapshot().upload, 100'000.0);
}

QTEST_GUILESS_MAIN(SystemMetricsTest)
#include "SystemMetricsTest.moc"
