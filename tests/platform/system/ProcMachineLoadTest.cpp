/*
 * Checks the readings of CPU ticks, memory, battery charge, network totals and thermal state
 * against small copies of the kernel's files. A test fills a MachineTree below a temporary folder,
 * makes a reader over that folder and compares the answer with numbers worked out by hand. The
 * data tables mark a row that expects no reading with an empty list, a total of 0 or a charge of
 * -1. The tests of repeated samples hold on to one reader while the files change or move beneath
 * it, so their order of writing, sampling and moving matters.
 */
#include "platform/system/ProcMachineLoad.h"

#include "model/common/FileDescriptor.h"
#include "platform/system/KernelFile.h"

#include "platform/system/ThermalZones.h"
#include "support/Files.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A root folder with the kernel's files as the test writes them.
struct MachineTree
{
    // The folder goes away with the tree, so a tree has to outlive the readers made from it.
    QTemporaryDir root;

    // The path is relative to the root. Nothing here makes the parent folders, so writeFile has
    // to.
    void write(const QString &path, const QByteArray &content) const
    {
        // QVERIFY returns from this helper alone: the test is marked as failed, but its caller
        // runs on.
        QVERIFY(writeFile(root.filePath(path), content));
    }
    // A power supply of a type, with more of its files.
    void supply(const QString &name, const QByteArray &type,
                const QList<std::pair<QString, QByteArray>> &files) const
    {
        // The kernel ends these values with a newline, so the fixtures do too and the reader has
        // to cope with it.
        write(u"sys/class/power_supply/"_s + name + u"/type"_s, type + '\n');
        for (const auto &[file, content] : files) {
            write(u"sys/class/power_supply/"_s + name + u'/' + file, content + '\n');
        }
    }
    // The interface's flags and its line of the kernel's list of interfaces, which is written
    // again in place.
    void interface(const QString &name, const QByteArray &flags, quint64 received, quint64 sent)
    {
        // Empty flags leave the file out, which forces the reader to judge the interface by its
        // name.
        if (!flags.isEmpty()) {
            write(u"sys/class/net/"_s + name + u"/flags"_s, flags + '\n');
        }
        // The name is padded to six columns, so "lo" gets four spaces and "wlan0" one, and the
        // first number follows the colon without a space. Received bytes are the first number and
        // sent bytes the ninth, after the seven other receive columns.
        interfaces.append(QByteArray(qMax(0, 6 - int(name.size())), ' ') + name.toLatin1() + ':'
                          + QByteArray::number(received) + "  12 0 0 0 0 0 0 " + QByteArray::number(sent)
                          + " 7 0 0 0 0 0 0\n");
        // The whole list is written on each call, below the two heading lines, so interfaces added
        // earlier stay in it. Adding the same name twice would leave two lines for it.
        write(u"proc/net/dev"_s,
              "Inter-|   Receive                            |  Transmit\n"
              " face |bytes packets errs drop fifo frame compressed multicast|bytes packets\n"
                  + interfaces.join());
    }
    // Moves a file away, as a reader that opened it again would miss it.
    void remove(const QString &path) const
    {
        // A rename keeps the file itself, so a descriptor opened earlier still reads it, while
        // opening the old path fails.
        QVERIFY(QFile::rename(root.filePath(path), root.filePath(path + u".gone"_s)));
    }
    // The lines of proc/net/dev gathered so far, in the order the interfaces were added.
    QList<QByteArray> interfaces;
    // Each call makes a new reader with no files open yet. A test about later samples has to keep
    // the one it got.
    std::unique_ptr<ProcMachineLoad> load() const { return std::make_unique<ProcMachineLoad>(root.path()); }
};

// Free, buffers and cached add up to 3500000 kB here, unlike the estimate of 4000000 kB, so the
// result shows which of the two was used.
constexpr auto meminfo = "MemTotal:       16000000 kB\n"
                         "MemFree:         1000000 kB\n"
                         "MemAvailable:    4000000 kB\n"
                         "Buffers:          500000 kB\n"
                         "Cached:          2000000 kB\n";

// The files of one power supply besides its type: name and content.
using SupplyFiles = QList<std::pair<QString, QByteArray>>;

} // namespace

// The load counters read from fixture trees of the kernel's files.
class ProcMachineLoadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty list of ticks means that the row expects no reading.
    void readsCpuTicks_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<QList<quint64>>("ticks");

        // The last two of the ten values are guest time, which Linux already counts within user
        // and nice time. The expected list therefore ends with the eighth value, 3.
        QTest::newRow("ten fields, guests left out")
            << "cpu  100 5 50 800 7 1 2 3 40 0\ncpu0 50 2 25 400 3 0 1 1 20 0\nintr 1\n"_ba
            << QList<quint64> { 100, 5, 50, 800, 7, 1, 2, 3 };
        // The four counters that are missing read as 0, so there are eight values either way.
        QTest::newRow("an old kernel's four fields")
            << "cpu 10 20 30 40\n"_ba << QList<quint64> { 10, 20, 30, 40, 0, 0, 0, 0 };
        // This is 5 below the largest unsigned 64-bit number, so parsing it as a signed one would
        // fail.
        QTest::newRow("counters near the top")
            << "cpu 18446744073709551610 0 0 0 0 0 0 0\n"_ba
            << QList<quint64> { 18446744073709551610ULL, 0, 0, 0, 0, 0, 0, 0 };
        QTest::newRow("three fields are no reading") << "cpu 10 20 30\n"_ba << QList<quint64> {};
        // The key has to match as a whole word: "cpu0" starts with "cpu" but holds the ticks of
        // one processor.
        QTest::newRow("a CPU's line first is no reading") << "cpu0 1 2 3 4\n"_ba << QList<quint64> {};
        QTest::newRow("empty") << ""_ba << QList<quint64> {};
    }
    void readsCpuTicks()
    {
        QFETCH(QByteArray, stat);
        QFETCH(QList<quint64>, ticks);

        MachineTree tree;
        tree.write(u"proc/stat"_s, stat);
        const std::optional<MachineLoad::CpuTicks> read = tree.load()->cpuTicks();
        // Rows without a reading end here, before the optional is dereferenced below.
        if (ticks.isEmpty()) {
            QVERIFY(!read);
            return;
        }
        QVERIFY(read);
        QCOMPARE(QList<quint64>(read->ticks.begin(), read->ticks.end()), ticks);
    }

    void readsMemory_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("available");

        // The file counts in units of 1024 bytes and the reader answers in bytes, hence the factor
        // in the expected values.
        QTest::newRow("the kernel's estimate")
            << QByteArray(meminfo) << 16000000.0 * 1024 << 4000000.0 * 1024;
        // Without MemAvailable the sum stands in for it: 1000 + 200 + 300 = 1500 kB.
        QTest::newRow("free and caches without an estimate")
            << "MemTotal: 8000 kB\nMemFree: 1000 kB\nBuffers: 200 kB\nCached: 300 kB\n"_ba << 8000.0 * 1024
            << 1500.0 * 1024;
        QTest::newRow("no total") << "MemFree: 1000 kB\nMemAvailable: 2000 kB\n"_ba << 0.0 << 0.0;
        // A total of 0 is refused like a missing one, even though both lines can be parsed.
        QTest::newRow("a zero total") << "MemTotal: 0 kB\nMemAvailable: 0 kB\n"_ba << 0.0 << 0.0;
        // MemAvailableX must not pass for MemAvailable. The sum is used instead, and the absent
        // Buffers and Cached count as 0, which leaves the 1000 kB of MemFree.
        QTest::newRow("a key that only starts alike")
            << "MemTotal: 8000 kB\nMemAvailableX: 1 kB\nMemFree: 1000 kB\n"_ba << 8000.0 * 1024
            << 1000.0 * 1024;
    }
    void readsMemory()
    {
        QFETCH(QByteArray, content);
        QFETCH(double, total);
        QFETCH(double, available);

        MachineTree tree;
        tree.write(u"proc/meminfo"_s, content);
        const std::optional<MachineLoad::Memory> memory = tree.load()->memory();
        if (total == 0) {
            QVERIFY(!memory);
            return;
        }
        QVERIFY(memory);
        QCOMPARE(memory->total, total);
        QCOMPARE(memory->available, available);
    }

    void missingFilesReadAsNothing()
    {
        MachineTree tree;
        // The reader is made over an empty folder, so its construction must not depend on the
        // files being there.
        const std::unique_ptr<ProcMachineLoad> load = tree.load();
        QVERIFY(!load->cpuTicks());
        QVERIFY(!load->memory());
        QVERIFY(!load->batteryCharge());
        QVERIFY(!load->networkTotals());
        // The tree has no meminfo, so this figure has to come from somewhere other than the root
        // folder.
        QVERIFY(load->physicalMemory() > 0);

        // Files that appear later are read then.
        tree.write(u"proc/stat"_s, "cpu 1 2 3 4\n");
        tree.interface(u"eth0"_s, "0x1003", 10, 20);
        QVERIFY(load->cpuTicks());
        QCOMPARE(load->networkTotals()->received, quint64(10));
    }

    void readsThisComputersBattery_data()
    {
        using Files = SupplyFiles;
        // The three lists run in parallel: the same index in each describes one supply.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("types");
        QTest::addColumn<QList<Files>>("files");
        // In percent; -1 means that the row expects no reading.
        QTest::addColumn<double>("charge");

        QTest::newRow("percentage") << QStringList { u"BAT0"_s } << QList<QByteArray> { "Battery" }
                                    << QList<Files> { { { u"capacity"_s, "80" } } } << 80.0;
        // 30000000 of 40000000 is 75 percent. The capacity file says 74, so the row proves that
        // the quotient goes first.
        QTest::newRow("energy against today's full charge")
            << QStringList { u"BAT0"_s } << QList<QByteArray> { "Battery" }
            << QList<Files> { { { u"energy_now"_s, "30000000" },
                                { u"energy_full"_s, "40000000" },
                                { u"capacity"_s, "74" } } }
            << 75.0;
        QTest::newRow("charge when there is no energy")
            << QStringList { u"BAT1"_s } << QList<QByteArray> { "Battery" }
            << QList<Files> { { { u"charge_now"_s, "1000" }, { u"charge_full"_s, "4000" } } } << 25.0;
        // 5 of 0 cannot be divided, so the pair is passed over and the capacity of 61 is taken.
        QTest::newRow("a full charge of 0 falls back to the percentage")
            << QStringList { u"BAT0"_s } << QList<QByteArray> { "Battery" }
            << QList<Files> { { { u"energy_now"_s, "5" },
                                { u"energy_full"_s, "0" },
                                { u"capacity"_s, "61" } } }
            << 61.0;
        // The scope "Device" marks a battery that powers an accessory. Its 20 percent must not be
        // reported, whatever its place in the list.
        QTest::newRow("mains and accessories are no battery of this computer")
            << QStringList { u"AC"_s, u"hidpp_battery_0"_s, u"BAT0"_s }
            << QList<QByteArray> { "Mains", "Battery", "Battery" }
            << QList<Files> { { { u"online"_s, "1" } },
                              { { u"scope"_s, "Device" }, { u"capacity"_s, "20" } },
                              { { u"capacity"_s, "90" } } }
            << 90.0;
        // BAT0 would win by name and its capacity of 0 is a valid number, so the present file
        // alone rules it out.
        QTest::newRow("a battery taken out is skipped")
            << QStringList { u"BAT0"_s, u"BAT1"_s } << QList<QByteArray> { "Battery", "Battery" }
            << QList<Files> { { { u"present"_s, "0" }, { u"capacity"_s, "0" } }, { { u"capacity"_s, "55" } } }
            << 55.0;
        // BAT1 is written first, yet BAT0's 70 is expected: neither the order of creation nor that
        // of the folder listing may decide.
        QTest::newRow("the first by name")
            << QStringList { u"BAT1"_s, u"BAT0"_s } << QList<QByteArray> { "Battery", "Battery" }
            << QList<Files> { { { u"capacity"_s, "10" } }, { { u"capacity"_s, "70" } } } << 70.0;
        QTest::newRow("only an accessory")
            << QStringList { u"hid-mouse"_s } << QList<QByteArray> { "Battery" }
            << QList<Files> { { { u"scope"_s, "Device" }, { u"capacity"_s, "50" } } } << -1.0;
        // Text that is not a number counts as no reading, not as 0 percent.
        QTest::newRow("a battery without a reading")
            << QStringList { u"BAT0"_s } << QList<QByteArray> { "Battery" }
            << QList<Files> { { { u"capacity"_s, "unknown" } } } << -1.0;
    }
    void readsThisComputersBattery()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, types);
        QFETCH(QList<SupplyFiles>, files);
        QFETCH(double, charge);

        MachineTree tree;
        // Indexing all three by the names requires each row to give lists of equal length.
        for (qsizetype index = 0; index < names.size(); ++index) {
            tree.supply(names.at(index), types.at(index), files.at(index));
        }
        const std::optional<double> read = tree.load()->batteryCharge();
        if (charge < 0) {
            QVERIFY(!read);
            return;
        }
        QVERIFY(read);
        QCOMPARE(*read, charge);
    }

    void sumsEveryInterfaceButTheLoopback()
    {
        MachineTree tree;
        // The flag bit 0x8 marks a loopback: 0x9 and 0x49 contain it, 0x1003 does not. The
        // loopback's large counters would stand out in the totals if they were summed.
        tree.interface(u"lo"_s, "0x9", 5'000'000, 5'000'000);
        tree.interface(u"eth0"_s, "0x1003", 1'000, 100);
        tree.interface(u"wlan0"_s, "0x1003", 2'000, 200);
        // A loopback under another name still counts as one by its flags.
        tree.interface(u"lo2"_s, "0x49", 7'000, 7'000);
        const std::optional<MachineLoad::ByteTotals> totals = tree.load()->networkTotals();
        QVERIFY(totals);
        // 1000 + 2000 received, and 100 + 200 sent below.
        QCOMPARE(totals->received, quint64(3'000));
        QCOMPARE(totals->sent, quint64(300));
    }

    // The kernel hands a long file out a page at a time (/proc/net/dev with many interfaces):
    // this process's map of its memory runs over several pages, its stack near the end.
    void longKernelFilesAreReadWhole()
    {
        // A real file of the kernel is used, as a fixture on disk would not be handed out in
        // pieces.
        const FileDescriptor maps(::open("/proc/self/maps", O_RDONLY | O_CLOEXEC));
        QVERIFY(maps);
        std::vector<char> buffer(4 << 20);
        const ssize_t length = KernelFile::readWhole(maps.get(), buffer.data(), buffer.size());
        // 8192 bytes are two pages of 4096, so more than that takes several reads.
        QVERIFY2(length > 8192, qPrintable(QString::number(length)));
        const QByteArray text(buffer.data(), length);
        QVERIFY(text.contains("[stack]"));
        QVERIFY(text.endsWith('\n'));
        // strlen stops at the first zero byte, so equal lengths mean that the text holds none and
        // ends where the returned length says.
        QCOMPARE(qsizetype(std::strlen(buffer.data())), text.size());

        // A buffer too small holds the start, ended by a zero byte.
        char start[100];
        // The same descriptor has already been read to its end, so the function has to start from
        // the beginning again. Of the 100 bytes, 99 hold text and the last one the zero byte.
        QCOMPARE(KernelFile::readWhole(maps.get(), start, sizeof start), ssize_t(sizeof start - 1));
        QCOMPARE(QByteArray(start), text.left(sizeof start - 1));
    }

    // The files read on every sample stay open: a sample reads their new content without
    // opening them again (files moved away after the first sample are still read).
    void samplesReadTheirFilesWithoutOpeningThemAgain()
    {
        MachineTree tree;
        tree.write(u"proc/stat"_s, "cpu 1 2 3 4 5 6 7 8\n");
        tree.write(u"proc/meminfo"_s, "MemTotal: 8000 kB\nMemAvailable: 2000 kB\n");
        tree.interface(u"lo"_s, "0x9", 5, 5);
        tree.interface(u"eth0"_s, "0x1003", 100, 10);
        tree.supply(u"BAT0"_s, "Battery", { { u"energy_now"_s, "30" }, { u"energy_full"_s, "40" } });
        // One reader serves the whole test. The four readings below make it open its files, which
        // has to happen before they are moved away.
        const std::unique_ptr<ProcMachineLoad> load = tree.load();
        QCOMPARE(load->cpuTicks()->ticks[0], quint64(1));
        QCOMPARE(load->memory()->available, 2000.0 * 1024);
        QCOMPARE(load->networkTotals()->received, quint64(100));
        QCOMPARE(load->batteryCharge(), std::optional(75.0));

        // The kernel writes its files afresh for every read; here they are written in place.
        tree.write(u"proc/stat"_s, "cpu 11 2 3 4 5 6 7 8\n");
        tree.write(u"proc/meminfo"_s, "MemTotal: 8000 kB\nMemAvailable: 3000 kB\n");
        // An interface that came up is summed; the loopback's flags are not read again.
        tree.interface(u"wlan0"_s, "0x1003", 1000, 1);
        // The moves come after the new content, because writing to a path already moved away would
        // create a new file that the reader could open.
        tree.remove(u"proc/stat"_s);
        tree.remove(u"proc/meminfo"_s);
        tree.remove(u"proc/net/dev"_s);
        tree.remove(u"sys/class/net/lo/flags"_s);
        // 20 of the unchanged 40 gives the 50 percent expected below.
        tree.write(u"sys/class/power_supply/BAT0/energy_now"_s, "20\n");
        for (const QString &file : { u"type"_s, u"energy_now"_s, u"energy_full"_s }) {
            tree.remove(u"sys/class/power_supply/BAT0/"_s + file);
        }
        // Several rounds show that each sample reads from the start: a descriptor left at the end
        // of its file would yield nothing the next time.
        for (int sample = 0; sample < 3; ++sample) {
            QCOMPARE(load->batteryCharge(), std::optional(50.0));
            QCOMPARE(load->cpuTicks()->ticks[0], quint64(11));
            QCOMPARE(load->memory()->available, 3000.0 * 1024);
            const std::optional<MachineLoad::ByteTotals> totals = load->networkTotals();
            QVERIFY(totals);
            // 100 + 1000 received and 10 + 1 sent. The loopback's 5 stays out although its flags
            // file is gone.
            QCOMPARE(totals->received, quint64(1100));
            QCOMPARE(totals->sent, quint64(11));
        }
    }

    // A battery whose kept files no longer give a charge is looked for afresh.
    void aBatteryThatStopsReportingIsFoundAgain()
    {
        MachineTree tree;
        tree.supply(u"BAT0"_s, "Battery", { { u"energy_now"_s, "30" }, { u"energy_full"_s, "40" } });
        const std::unique_ptr<ProcMachineLoad> load = tree.load();
        QCOMPARE(load->batteryCharge(), std::optional(75.0));
        // A full charge of 0 makes the kept pair useless. The capacity file did not exist at the
        // first sample, so it takes a new search to find it.
        tree.write(u"sys/class/power_supply/BAT0/energy_full"_s, "0\n");
        tree.write(u"sys/class/power_supply/BAT0/capacity"_s, "61\n");
        QCOMPARE(load->batteryCharge(), std::optional(61.0));
        // BAT0 now fails on both counts, as absent and without a number, so the search has to go
        // on to BAT1.
        tree.write(u"sys/class/power_supply/BAT0/present"_s, "0\n");
        tree.write(u"sys/class/power_supply/BAT0/capacity"_s, "unknown\n");
        tree.supply(u"BAT1"_s, "Battery", { { u"capacity"_s, "42" } });
        QCOMPARE(load->batteryCharge(), std::optional(42.0));
    }

    // Neither interface has a flags file here: "lo" is left out by its name, while eth0 is still
    // counted.
    void loopbackWithoutFlagsIsKnownByName()
    {
        MachineTree tree;
        tree.interface(u"lo"_s, {}, 9'000, 9'000);
        tree.interface(u"eth0"_s, {}, 10, 20);
        const std::optional<MachineLoad::ByteTotals> totals = tree.load()->networkTotals();
        QVERIFY(totals);
        QCOMPARE(totals->received, quint64(10));
        QCOMPARE(totals->sent, quint64(20));
    }

    void readsThermalState_data()
    {
        // Per zone: its temperature and trip points as "type:millidegrees".
        QTest::addColumn<QList<QStringList>>("zones");
        QTest::addColumn<ThermalState>("state");

        // With no zones the sys folder does not even exist, and the answer is unknown rather than
        // nominal.
        QTest::newRow("no zones") << QList<QStringList> {} << ThermalState::unknown;
        QTest::newRow("a zone without trip points")
            << QList<QStringList> { { u"45000"_s } } << ThermalState::unknown;
        QTest::newRow("below every trip point")
            << QList<QStringList> { { u"45000"_s, u"passive:90000"_s, u"critical:105000"_s } }
            << ThermalState::nominal;
        QTest::newRow("past the passive point")
            << QList<QStringList> { { u"92000"_s, u"passive:90000"_s, u"critical:105000"_s } }
            << ThermalState::fair;
        // 101000 is past both points, and the hot one outranks the passive one.
        QTest::newRow("past the hot point")
            << QList<QStringList> { { u"101000"_s, u"passive:90000"_s, u"hot:100000"_s } }
            << ThermalState::serious;
        // Reaching the temperature exactly already counts as past it.
        QTest::newRow("at the critical point")
            << QList<QStringList> { { u"105000"_s, u"critical:105000"_s } } << ThermalState::critical;
        // An active point only switches a fan, so being past 60000 says nothing about the
        // machine's state.
        QTest::newRow("fans only tell nothing")
            << QList<QStringList> { { u"70000"_s, u"active:60000"_s } } << ThermalState::unknown;
        // If the 0 were taken as a real limit, 45000 would be past it and the state would be fair.
        QTest::newRow("an unused trip point")
            << QList<QStringList> { { u"45000"_s, u"passive:0"_s } } << ThermalState::unknown;
        // The first zone alone would be nominal and the second is past its passive point, so the
        // result is fair.
        QTest::newRow("the worst zone decides")
            << QList<QStringList> { { u"40000"_s, u"critical:100000"_s }, { u"95000"_s, u"passive:90000"_s } }
            << ThermalState::fair;
    }
    void readsThermalState()
    {
        QFETCH(QList<QStringList>, zones);
        QFETCH(ThermalState, state);

        MachineTree tree;
        for (qsizetype zone = 0; zone < zones.size(); ++zone) {
            const QString folder = u"sys/class/thermal/thermal_zone"_s + QString::number(zone) + u'/';
            const QStringList &lines = zones.at(zone);
            // The first entry is the zone's own temperature. Trip points therefore start at index
            // 1, while their files are numbered from 0.
            tree.write(folder + u"temp"_s, lines.first().toLatin1() + '\n');
            for (qsizetype trip = 1; trip < lines.size(); ++trip) {
                const QStringList parts = lines.at(trip).split(u':');
                const QString stem = folder + u"trip_point_"_s + QString::number(trip - 1) + u'_';
                tree.write(stem + u"type"_s, parts.at(0).toLatin1() + '\n');
                tree.write(stem + u"temp"_s, parts.at(1).toLatin1() + '\n');
            }
        }
        // This takes the sys folder itself, not the root above it as ProcMachineLoad does.
        QCOMPARE(ThermalZones::state(tree.root.filePath(u"sys"_s)), state);
    }
};

QTEST_GUILESS_MAIN(ProcMachineLoadTest)
#include "ProcMachineLoadTest.moc"
