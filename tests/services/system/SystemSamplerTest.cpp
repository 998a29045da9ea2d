/*
 * Checks how one sampler turns raw machine counters into a snapshot of CPU, memory, disk, battery
 * and network figures. Each call passes a slow flag, a load to read and a moment, and the sampler
 * keeps what it needs from earlier calls. CPU and network figures are differences between two
 * readings, so the first reading shows zero for them. Disk and battery are read on slow readings
 * and repeated in between, with different rules for the first reading and for failures. The last
 * test runs the same path over a tree of kernel files.
 */
#include "services/system/SystemSampler.h"

#include "platform/system/ProcMachineLoad.h"
#include "support/FakeMachineLoad.h"
#include "support/Files.h"

#include <QTemporaryDir>
#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Moments are written as offsets from this one, and the expected figures depend on the differences
// between them.
const SystemSampler::Time start { 1h };

// The values fill the counters from the front, so a row can stop early. It must not hold more
// values than the array, because std::copy does not check the room.
MachineLoad::CpuTicks ticks(std::initializer_list<quint64> values)
{
    MachineLoad::CpuTicks reading;
    std::copy(values.begin(), values.end(), reading.ticks.begin());
    return reading;
}

} // namespace

// One reading after another over load counters the test sets, and over a fixture tree of the
// kernel's files.
class SystemSamplerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The share is the growth of the busy counters over the growth of all of them. In the first
    // row user, nice and system grow by 60, 20 and 20 and idle grows by 100, so 100 of 200 ticks
    // are busy: 50%.
    void cpuShareBetweenTwoReadings_data()
    {
        QTest::addColumn<MachineLoad::CpuTicks>("before");
        QTest::addColumn<MachineLoad::CpuTicks>("after");
        QTest::addColumn<double>("cpu");

        // Order: user, nice, system, idle, iowait, irq, softirq, steal.
        QTest::newRow("half the ticks busy")
            << ticks({ 100, 50, 50, 800 }) << ticks({ 160, 70, 70, 900 }) << 50.0;
        // User grows by 50, and idle and iowait by 25 each. Iowait joins the idle side, which
        // leaves 50 of 100.
        QTest::newRow("waiting for the disk counts as idle")
            << ticks({ 0, 0, 0, 0, 0 }) << ticks({ 50, 0, 0, 25, 25 }) << 50.0;
        // Irq, softirq and steal grow by 25 each beside 25 idle ticks, so 75 of 100 are busy.
        QTest::newRow("interrupts and stolen time are busy")
            << ticks({ 0, 0, 0, 0, 0, 0, 0, 0 }) << ticks({ 0, 0, 0, 25, 0, 25, 25, 25 }) << 75.0;
        // Unsigned subtraction carries across the wrap: from 5 below the maximum to 10 is 16
        // ticks. With 16 idle ticks beside them, the share is 50%.
        QTest::newRow("a counter that wrapped")
            << ticks({ std::numeric_limits<quint64>::max() - 5, 0, 0, 0 }) << ticks({ 10, 0, 0, 16 }) << 50.0;
        // Nothing grew, so the total is zero and the result must be 0, not a division by zero.
        QTest::newRow("no tick at all") << ticks({ 5, 5, 5, 5 }) << ticks({ 5, 5, 5, 5 }) << 0.0;
    }
    void cpuShareBetweenTwoReadings()
    {
        QFETCH(MachineLoad::CpuTicks, before);
        QFETCH(MachineLoad::CpuTicks, after);
        QFETCH(double, cpu);

        FakeMachineLoad load;
        SystemSampler sampler(start);
        load.ticks = before;
        // The first reading has nothing to be compared with and shows 0, whatever its counters
        // hold.
        QCOMPARE(sampler.sample(false, load, start + 2s).cpu, 0.0);
        load.ticks = after;
        QCOMPARE(sampler.sample(false, load, start + 4s).cpu, cpu);
    }

    void failedCpuReadingMeasuresAcrossTheGap()
    {
        FakeMachineLoad load;
        SystemSampler sampler(start);
        load.ticks = ticks({ 0, 0, 0, 0 });
        sampler.sample(false, load, start);
        // A failed reading shows 0 but leaves the earlier counters as the baseline.
        load.ticks.reset();
        QCOMPARE(sampler.sample(false, load, start + 2s).cpu, 0.0);
        load.ticks = ticks({ 30, 0, 0, 10 });
        // Counted from the first reading, 30 of 40 ticks were busy, which is 75%. Had the failure
        // cleared the baseline, this would be 0.
        QCOMPARE(sampler.sample(false, load, start + 4s).cpu, 75.0);
    }

    void memory_data()
    {
        QTest::addColumn<std::optional<MachineLoad::Memory>>("figures");
        QTest::addColumn<double>("used");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("percent");

        constexpr double gib = 1 << 30;
        QTest::newRow("a quarter in use")
            << std::optional(MachineLoad::Memory { 16 * gib, 12 * gib }) << 4 * gib << 16 * gib << 25.0;
        // The figures are the total, then what is available. 16 less 17 would be below zero, so
        // use is held at 0.
        QTest::newRow("more available than installed is none in use")
            << std::optional(MachineLoad::Memory { 16 * gib, 17 * gib }) << 0.0 << 16 * gib << 0.0;
        // 16 less minus 1 would be 17, more than the whole, so use is held at 16 and the share at
        // 100%.
        QTest::newRow("use never passes the whole")
            << std::optional(MachineLoad::Memory { 16 * gib, -1 * gib }) << 16 * gib << 16 * gib << 100.0;
        QTest::newRow("no figures keep the installed total")
            << std::optional<MachineLoad::Memory>() << 0.0 << 8 * gib << 0.0;
        // Treated like a missing reading: the installed size is shown, and nothing is divided by a
        // zero total.
        QTest::newRow("a zero total is no figure")
            << std::optional(MachineLoad::Memory { 0, 0 }) << 0.0 << 8 * gib << 0.0;
    }
    void memory()
    {
        QFETCH(std::optional<MachineLoad::Memory>, figures);
        QFETCH(double, used);
        QFETCH(double, total);
        QFETCH(double, percent);

        FakeMachineLoad load;
        load.memoryFigures = figures;
        // Half the 16 GiB used in the rows with figures, so the result shows which total was
        // taken.
        load.installed = 8.0 * (1 << 30);
        SystemSampler sampler(start);
        const MetricsSnapshot snapshot = sampler.sample(false, load, start);
        QCOMPARE(snapshot.memoryUsed, used);
        QCOMPARE(snapshot.memoryTotal, total);
        QCOMPARE(snapshot.memory, percent);
    }

    void diskIsReadFirstAndOnSlowReadings()
    {
        FakeMachineLoad load;
        SystemSampler sampler(start);
        // The first reading takes the disk even without slow readings.
        MetricsSnapshot snapshot = sampler.sample(false, load, start);
        QCOMPARE(load.diskReads, 1);
        QCOMPARE(snapshot.disk, 75.0);
        QCOMPARE(snapshot.diskFree, 250.0);

        // Would show 50% if it were read. The 75% checked below shows that an ordinary reading
        // repeats the last disk figure.
        load.space = MachineLoad::Disk { 1000, 500 };
        snapshot = sampler.sample(false, load, start + 2s);
        QCOMPARE(load.diskReads, 1);
        QCOMPARE(snapshot.disk, 75.0);

        // A failed reading shows the last good one again.
        load.space.reset();
        snapshot = sampler.sample(true, load, start + 4s);
        QCOMPARE(load.diskReads, 2);
        QCOMPARE(snapshot.disk, 75.0);
        QCOMPARE(snapshot.diskFree, 250.0);

        // A zero total is a reading that succeeded, unlike the failed one above. It replaces the
        // 75% and shows 0, with no division.
        load.space = MachineLoad::Disk { 0, 0 };
        snapshot = sampler.sample(true, load, start + 6s);
        QCOMPARE(snapshot.disk, 0.0);
    }

    void diskIsRetriedUntilOneReadingSucceeds()
    {
        FakeMachineLoad load;
        // A failed first reading leaves the disk still due, so the next reading tries again
        // although it is not a slow one.
        load.space.reset();
        SystemSampler sampler(start);
        QCOMPARE(sampler.sample(false, load, start).disk, 0.0);
        load.space = MachineLoad::Disk { 1000, 250 };
        QCOMPARE(sampler.sample(false, load, start + 2s).disk, 75.0);
        QCOMPARE(load.diskReads, 2);
    }

    void batteryIsReadOnlyOnSlowReadings()
    {
        FakeMachineLoad load;
        load.charge = 80;
        SystemSampler sampler(start);
        // Unlike the disk, the battery is not read on the first reading unless that reading is
        // slow.
        QVERIFY(!sampler.sample(false, load, start).battery);
        QCOMPARE(load.batteryReads, 0);
        QCOMPARE(sampler.sample(true, load, start + 2s).battery, std::optional(80.0));

        load.charge = 60;
        QCOMPARE(sampler.sample(false, load, start + 4s).battery, std::optional(80.0));
        // A slow reading that finds no battery replaces the one before.
        load.charge.reset();
        // A computer can lose its battery, so finding none clears the old charge, where a failed
        // disk reading keeps the old figure.
        QVERIFY(!sampler.sample(true, load, start + 6s).battery);
        QCOMPARE(load.batteryReads, 2);
    }

    void networkRates_data()
    {
        QTest::addColumn<MachineLoad::ByteTotals>("before");
        QTest::addColumn<std::optional<MachineLoad::ByteTotals>>("after");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("download");
        QTest::addColumn<double>("upload");

        using Totals = MachineLoad::ByteTotals;
        // Received grows by 2,000,000 bytes and sent by 400 in 2 s, which gives 1,000,000 and 200
        // a second.
        QTest::newRow("1 MB a second") << Totals { 1'000'000, 10 } << std::optional(Totals { 3'000'000, 410 })
                                       << 2 << 1'000'000.0 << 200.0;
        // Each direction is judged by itself: received fell and shows 0, while sent grew by 200 in
        // 2 s and shows 100.
        QTest::newRow("a total that went down gives no rate for that direction")
            << Totals { 5'000, 100 } << std::optional(Totals { 1'000, 300 }) << 2 << 0.0 << 100.0;
        // The bytes grew but no time passed, so the rate is 0 and not a division by zero.
        QTest::newRow("no time passed")
            << Totals { 0, 0 } << std::optional(Totals { 5'000, 5'000 }) << 0 << 0.0 << 0.0;
        // The second reading comes 2 s before the first. Dividing by that would give a negative
        // rate, so 0 is shown.
        QTest::newRow("the clock went back")
            << Totals { 0, 0 } << std::optional(Totals { 5'000, 5'000 }) << -2 << 0.0 << 0.0;
        // Missing totals count as zero bytes, which is a fall from 5,000 and so gives no rate.
        QTest::newRow("no interface list counts as nothing")
            << Totals { 5'000, 5'000 } << std::optional<Totals>() << 2 << 0.0 << 0.0;
    }
    void networkRates()
    {
        QFETCH(MachineLoad::ByteTotals, before);
        QFETCH(std::optional<MachineLoad::ByteTotals>, after);
        QFETCH(int, seconds);
        QFETCH(double, download);
        QFETCH(double, upload);

        FakeMachineLoad load;
        SystemSampler sampler(start);
        load.totals = before;
        const MetricsSnapshot first = sampler.sample(false, load, start + 10s);
        // The totals are counts built up before the first reading, so taking them as traffic would
        // show a false burst. The first rates stay 0.
        QCOMPARE(first.download, 0.0);
        QCOMPARE(first.upload, 0.0);
        load.totals = after;
        const MetricsSnapshot second
            = sampler.sample(false, load, start + std::chrono::seconds(10 + seconds));
        QCOMPARE(second.download, download);
        QCOMPARE(second.upload, upload);
    }

    // Two readings of a machine of files: the stat and network counters move between them.
    void readsAFixtureMachine()
    {
        QTemporaryDir root;
        const auto write = [&root](const QString &path, const QByteArray &content) {
            QVERIFY(writeFile(root.filePath(path), content));
        };
        write(u"proc/stat"_s, "cpu  100 50 50 800 0 0 0 0 0 0\n"_ba);
        write(u"proc/meminfo"_s, "MemTotal: 1000 kB\nMemAvailable: 250 kB\n"_ba);
        write(u"sys/class/power_supply/BAT0/type"_s, "Battery\n"_ba);
        write(u"sys/class/power_supply/BAT0/capacity"_s, "80\n"_ba);
        write(u"sys/class/net/lo/flags"_s, "0x9\n"_ba);
        write(u"sys/class/net/eth0/flags"_s, "0x1003\n"_ba);
        // Rewrites the whole interface table. The loopback gets the same bytes in both directions;
        // eth0 gets received bytes while its sent bytes stay 0, which is why the upload below is
        // 0.
        const auto interfaces = [&write](const QByteArray &loopback, const QByteArray &eth0) {
            write(u"proc/net/dev"_s,
                  "Inter-|   Receive |  Transmit\n face |bytes packets|bytes packets\n"
                  "    lo: "_ba
                      + loopback + " 1 0 0 0 0 0 0 " + loopback + " 1 0 0 0 0 0 0\n  eth0: " + eth0
                      + " 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0\n");
        };
        interfaces("0", "1000000");

        ProcMachineLoad load(root.path(), root.path());
        SystemSampler sampler(start);
        const MetricsSnapshot first = sampler.sample(true, load, start);
        QCOMPARE(first.cpu, 0.0);
        // 1000 kB in all with 250 kB available leaves 750 kB in use, or 75%.
        QCOMPARE(first.memory, 75.0);
        QCOMPARE(first.battery, std::optional(80.0));
        // No file in the tree sets the size of the disk, so just the range of the share can be
        // checked.
        QVERIFY(first.disk > 0 && first.disk <= 100);

        // The counters grow by 60, 20 and 20 busy ticks and 100 idle ones, so half of the 200 are
        // busy.
        write(u"proc/stat"_s, "cpu  160 70 70 900 0 0 0 0 0 0\n"_ba);
        // The loopback's traffic stays out of the rates, however much there is.
        interfaces("999999999", "3000000");
        const MetricsSnapshot second = sampler.sample(false, load, start + 2s);
        QCOMPARE(second.cpu, 50.0);
        // eth0 received 2,000,000 more bytes in 2 s. Adding the loopback's 999,999,999 would raise
        // this to about 501,000,000.
        QCOMPARE(second.download, 1'000'000.0);
        QCOMPARE(second.upload, 0.0);
        // This reading is not a slow one, so the charge is carried over from the first.
        QCOMPARE(second.battery, std::optional(80.0));
    }
};

QTEST_GUILESS_MAIN(SystemSamplerTest)
#include "SystemSamplerTest.moc"
