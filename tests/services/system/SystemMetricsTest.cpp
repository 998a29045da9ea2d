#include "services/system/SystemMetrics.h"

#include <QSignalSpy>
#include <QTest>

class SystemMetricsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsEmpty();
    void slowReadingsCountdown_data();
    void slowReadingsCountdown();
    void historiesKeepNewestForty();
    void historiesTakeMemoryPercentAndDownload();
    void overlongHistoryIsCutBack();
};

void SystemMetricsTest::startsEmpty()
{
    const SystemMetrics metrics;
    QCOMPARE(metrics.snapshot().cpu, 0.0);
    QCOMPARE(metrics.snapshot().memoryTotal, 0.0);
    QVERIFY(!metrics.snapshot().battery);
    QVERIFY(metrics.cpuHistory().isEmpty());
    QVERIFY(metrics.ramHistory().isEmpty());
    QVERIFY(metrics.networkHistory().isEmpty());
    QVERIFY(!metrics.isNeeded());
    // The first sample after creation is a slow one.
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

    SystemMetrics metrics;
    for (int index = 0; index < samples; ++index) {
        metrics.sample();
    }
    QCOMPARE(metrics.samplesUntilSlowRefresh(), countdown);
}

void SystemMetricsTest::historiesKeepNewestForty()
{
    SystemMetrics metrics;
    QSignalSpy changed(&metrics, &SystemMetrics::changed);
    QVERIFY(changed.isValid());

    for (int index = 1; index <= 41; ++index) {
        MetricsSnapshot snapshot;
        snapshot.cpu = index;
        metrics.setSnapshot(snapshot);
        metrics.sample();
    }
    QCOMPARE(metrics.cpuHistory().size(), 40);
    QCOMPARE(metrics.ramHistory().size(), 40);
    QCOMPARE(metrics.networkHistory().size(), 40);
    QCOMPARE(metrics.cpuHistory().first(), 2.0);
    QCOMPARE(metrics.cpuHistory().last(), 41.0);
    QCOMPARE(changed.count(), 82);
}

void SystemMetricsTest::historiesTakeMemoryPercentAndDownload()
{
    SystemMetrics metrics;
    MetricsSnapshot snapshot;
    snapshot.cpu = 12.5;
    snapshot.memory = 40;
    snapshot.memoryUsed = 8e9;
    snapshot.download = 2048;
    snapshot.upload = 512;
    metrics.setSnapshot(snapshot);
    metrics.sample();

    QCOMPARE(metrics.cpuHistory(), QList<double>({ 12.5 }));
    QCOMPARE(metrics.ramHistory(), QList<double>({ 40 }));
    QCOMPARE(metrics.networkHistory(), QList<double>({ 2048 }));
}

void SystemMetricsTest::overlongHistoryIsCutBack()
{
    SystemMetrics metrics;
    QList<double> preset;
    for (int index = 0; index < 50; ++index) {
        preset.append(index);
    }
    metrics.setCpuHistory(preset);
    MetricsSnapshot snapshot;
    snapshot.cpu = 99;
    metrics.setSnapshot(snapshot);
    metrics.sample();

    QCOMPARE(metrics.cpuHistory().size(), 40);
    // The 39 newest preset values, then the new one.
    QCOMPARE(metrics.cpuHistory().first(), 11.0);
    QCOMPARE(metrics.cpuHistory().at(38), 49.0);
    QCOMPARE(metrics.cpuHistory().last(), 99.0);
}

QTEST_GUILESS_MAIN(SystemMetricsTest)
#include "SystemMetricsTest.moc"
