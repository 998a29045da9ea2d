/*
 * Checks CPU shares worked out from pairs of process table readings, and the parsing of the /proc
 * text behind them. Most tests set a scripted table, advance a manual clock, call refresh() and
 * wait for changed(), because the reading is done off the test's thread and its result arrives
 * through the event loop. The first sample gives a baseline without shares; the next divides each
 * process's added CPU time by the time passed. A process is matched by pid and start together, so
 * a reused pid begins afresh. Other tests read fixture trees, and the last one measures a real
 * child process.
 */
#include "services/system/ProcessMonitor.h"

#include "services/system/ProcessTable.h"
#include "support/Files.h"
#include "support/ManualClock.h"
#include "support/TakenSharedPool.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Readings carry CPU time in nanoseconds, while the tests think in whole seconds; this converts
// between them.
constexpr quint64 second = 1'000'000'000;

// Two readings with the same pid and the default start count as one process, so their CPU times
// can be compared. Passing another start makes the same pid a different process.
ProcessReading process(qint32 pid, quint64 cpuSeconds, quint64 memory = 0, quint64 start = 1)
{
    return ProcessReading { pid, start, u"p"_s + QString::number(pid), cpuSeconds * second, memory };
}

// A process table the test sets before each sample; the reads are counted from any thread.
struct ScriptedTable
{
    // Guards the readings, which the test replaces while a reader on another thread may be copying
    // them.
    std::mutex lock;
    QList<ProcessReading> readings;
    std::atomic<int> reads = 0;

    void set(QList<ProcessReading> next)
    {
        const std::lock_guard guard(lock);
        readings = std::move(next);
    }
};

// The clock and the table stand before the monitor because its initializer uses both, and members
// are built in the order of their declaration.
struct Monitor
{
    ManualClock clock;
    std::shared_ptr<ScriptedTable> table = std::make_shared<ScriptedTable>();
    // The reader holds its own shared pointer to the table, so a reading that outlasts this struct
    // still has a table to read. The list is copied out while the lock is held.
    ProcessMonitor monitor { clock, [table = table] {
                                ++table->reads;
                                const std::lock_guard guard(table->lock);
                                return table->readings;
                            } };

    // One sample of the table as it is set, applied `after` the previous one.
    void sample(const QList<ProcessReading> &readings, std::chrono::milliseconds after = 4s)
    {
        // The table and the clock are set before refresh(), since the reading may start on its
        // thread at once.
        table->set(readings);
        clock.advance(after);
        QSignalSpy changed(&monitor, &ProcessMonitor::changed);
        monitor.refresh();
        QVERIFY(changed.wait(5000));
    }
    // Returns no value both for a pid without a row and for a row without a share, so a test that
    // must tell the two apart also checks the number of rows.
    std::optional<double> cpuOf(qint32 pid) const
    {
        for (const ProcessUsage &row : monitor.rows()) {
            if (row.reading.pid == pid) {
                return row.cpu;
            }
        }
        return std::nullopt;
    }
};

// A /proc of processes written as the kernel writes them.
struct ProcTree
{
    QTemporaryDir root;

    // The CPU times and the start are in clock ticks and the memory is in pages. Adding a pid
    // again rewrites its files, which is how a test moves the counters between two samples.
    void add(qint32 pid, const QByteArray &statName, quint64 user, quint64 system, quint64 start,
             const std::optional<QByteArray> &comm, quint64 residentPages = 100) const
    {
        const QString folder = root.filePath(QString::number(pid));
        // Counting the pid as field 1, the user and system ticks are fields 14 and 15 and the
        // start is field 22. The filler between them keeps those positions, so no number may be
        // dropped or added.
        const QByteArray line = QByteArray::number(pid) + " (" + statName
            + ") S 1 1 1 0 -1 4194304 100 0 0 0 " + QByteArray::number(user) + ' '
            + QByteArray::number(system) + " 0 0 20 0 1 0 " + QByteArray::number(start)
            + " 1000000 250 18446744073709551615\n";
        QVERIFY(writeFile(folder + u"/stat"_s, line));
        // The resident size is the second number here. It differs from the 250 pages in the stat
        // line, so a test that checks memory shows which file the figure came from.
        QVERIFY(
            writeFile(folder + u"/statm"_s, "1000 " + QByteArray::number(residentPages) + " 50 1 0 80 0\n"));
        // Without a value no comm file is written, and the reader has to fall back on the name in
        // the stat line.
        if (comm) {
            QVERIFY(writeFile(folder + u"/comm"_s, *comm + '\n'));
        }
    }
};

} // namespace

// The process monitor over scripted tables, fixture trees of /proc, and this computer's own.
class ProcessMonitorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row with zero user ticks is one the parser must refuse, so every row that should parse
    // needs a user count above zero.
    void parsesStatLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint64>("user");
        QTest::addColumn<quint64>("start");

        // Shared by the rows that differ in what stands before it: 7 user ticks, 3 system ticks
        // and a start of 4242, each in its kernel position.
        const QByteArray tail = " S 1 1 1 0 -1 0 0 0 0 0 7 3 0 0 20 0 1 0 4242 100 5\n";
        QTest::newRow("plain") << "12 (bash)" + tail << u"bash"_s << quint64(7) << quint64(4242);
        // The name runs from the first opening parenthesis to the last closing one. Stopping at
        // the first closing one would give "evil" and shift every later field.
        QTest::newRow("a name with a parenthesis and digits")
            << "12 (evil) 9 9 (x)" + tail << u"evil) 9 9 (x"_s << quint64(7) << quint64(4242);
        QTest::newRow("a name with spaces")
            << "12 (Web Content)" + tail << u"Web Content"_s << quint64(7) << quint64(4242);
        // An empty name is still a valid line; finding a name to show is left to the table reader.
        QTest::newRow("an empty name") << "12 ()" + tail << QString() << quint64(7) << quint64(4242);
        // A byte that is not valid UTF-8 becomes the replacement character, and the rest of the
        // line is still used.
        QTest::newRow("not UTF-8") << "12 (a\xff)" + tail << u"a\uFFFD"_s << quint64(7) << quint64(4242);
        // Both CPU counters are present but the line ends before the start time. Without a start
        // the process could not be told from a later one with its pid, and the whole line is
        // refused.
        QTest::newRow("cut short") << "12 (bash) S 1 1 1 0 -1 0 0 0 0 0 7 3"_ba << QString() << quint64(0)
                                   << quint64(0);
        QTest::newRow("no parentheses") << "12 bash" + tail << QString() << quint64(0) << quint64(0);
        // The x stands where the user ticks belong. The line must be refused, not read as a count
        // of zero, which would look like a real reading.
        QTest::newRow("a counter that is no number")
            << "12 (bash) S 1 1 1 0 -1 0 0 0 0 0 x 3 0 0 20 0 1 0 1 2 3"_ba << QString() << quint64(0)
            << quint64(0);
    }
    void parsesStatLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(quint64, user);
        QFETCH(quint64, start);

        const std::optional<ProcessTable::StatLine> stat = ProcessTable::parseStat(line);
        if (user == 0) {
            QVERIFY(!stat);
            return;
        }
        QVERIFY(stat);
        QCOMPARE(stat->name, name);
        QCOMPARE(stat->userTicks, user);
        QCOMPARE(stat->systemTicks, quint64(3));
        QCOMPARE(stat->startTicks, start);
    }

    void readsAFixtureTable()
    {
        ProcTree tree;
        // Ticks per second differ between systems. Writing hz ticks means one second of CPU
        // everywhere, so the expected nanoseconds hold on any computer.
        const quint64 hz = quint64(::sysconf(_SC_CLK_TCK));
        tree.add(1, "systemd", 0, 0, 1, "systemd"_ba);
        // Without its comm file the name comes from the stat line, parentheses and all.
        tree.add(20, "tricky) S 1 (name", hz, hz, 5, std::nullopt, 256);
        // With neither a comm file nor a name in the stat line, the reader makes up "Process 30"
        // from the pid.
        tree.add(30, "", 0, 0, 9, std::nullopt);
        // Neither "self" nor "0x1" is a plain decimal pid, and neither may add a reading: the size
        // checked below stays 3.
        QVERIFY(writeFile(tree.root.filePath(u"self/stat"_s), "not a process"));
        QVERIFY(writeFile(tree.root.filePath(u"0x1/stat"_s), "1 (x) S"));

        QList<ProcessReading> read = ProcessTable::read(tree.root.path());
        // Sorting by pid lets the checks use fixed positions without relying on the order in which
        // the folders are listed.
        std::sort(read.begin(), read.end(), [](const auto &a, const auto &b) { return a.pid < b.pid; });
        QCOMPARE(read.size(), 3);
        QCOMPARE(read.at(0).name, u"systemd"_s);
        QCOMPARE(read.at(1).name, u"tricky) S 1 (name"_s);
        // One second of user time and one of system time add up to two.
        QCOMPARE(read.at(1).cpuNanoseconds, 2 * second);
        QCOMPARE(read.at(1).start, quint64(5));
        QCOMPARE(read.at(1).memory, quint64(256) * quint64(::sysconf(_SC_PAGESIZE)));
        QCOMPARE(read.at(2).name, u"Process 30"_s);
    }

    // Two samples of a fixture /proc 4 s apart: no share at first, then each process's own.
    void sharesFromAFixtureTable()
    {
        ProcTree tree;
        const quint64 hz = quint64(::sysconf(_SC_CLK_TCK));
        tree.add(10, "worker", 0, 0, 100, "worker"_ba);
        tree.add(11, "old", 0, 0, 100, "old"_ba);
        ManualClock clock;
        const QString root = tree.root.path();
        // The root path is captured by value, so the reader shares no string with the test's
        // thread.
        ProcessMonitor monitor(clock, [root] { return ProcessTable::read(root); });
        QSignalSpy changed(&monitor, &ProcessMonitor::changed);

        monitor.refresh();
        QVERIFY(changed.wait(5000));
        for (const ProcessUsage &row : monitor.rows()) {
            QVERIFY2(!row.cpu, qPrintable(row.reading.name));
        }

        // 2 s of CPU in 4 s; pid 11 now belongs to a process started later.
        tree.add(10, "worker", hz, hz, 100, "worker"_ba);
        // The later start, 300 against 100, marks a new process. Compared with the old one, its 10
        // s of CPU in 4 s would show as 250%.
        tree.add(11, "new", 10 * hz, 0, 300, "new"_ba);
        clock.advance(4s);
        monitor.refresh();
        QVERIFY(changed.wait(5000));
        QCOMPARE(monitor.rows().size(), 2);
        for (const ProcessUsage &row : monitor.rows()) {
            if (row.reading.pid == 10) {
                QCOMPARE(row.cpu, std::optional(50.0));
            } else {
                QCOMPARE(row.reading.name, u"new"_s);
                QVERIFY(!row.cpu);
            }
        }
    }

    void startsWithoutASample()
    {
        Monitor t;
        QVERIFY(t.monitor.rows().isEmpty());
        QCOMPARE(t.monitor.message(), u"Sampling processes…"_s);
        // Building a monitor reads nothing; the first reading waits for refresh().
        QCOMPARE(t.table->reads.load(), 0);
    }

    void sharesBetweenSamples()
    {
        Monitor t;
        t.sample({ process(1, 10), process(2, 10), process(3, 10), process(4, 10) });
        QCOMPARE(t.monitor.rows().size(), 4);
        QVERIFY(!t.cpuOf(1));
        QCOMPARE(t.monitor.message(), u"CPU uses one core as 100%. RAM is each process’s resident memory."_s);

        // Pid 3 is another process now; pid 4 ran backwards; pid 4 is gone after this sample.
        t.sample({ process(1, 12), process(2, 18), process(3, 20, 0, 2), process(4, 5), process(5, 1) });
        // Pid 1 went from 10 s to 12 s of CPU in 4 s, which is 50%. Pid 2 used 8 s in the same 4
        // s, which is 200%: a share is not capped at one core.
        QCOMPARE(t.cpuOf(1), std::optional(50.0));
        QCOMPARE(t.cpuOf(2), std::optional(200.0));
        QVERIFY(!t.cpuOf(3));
        // A counter that fell from 10 s to 5 s gives no share. Subtracting the unsigned values
        // would otherwise wrap to a huge number.
        QVERIFY(!t.cpuOf(4));
        QVERIFY(!t.cpuOf(5));

        // A process first seen in the last sample gets its share now.
        t.sample({ process(5, 3) });
        QCOMPARE(t.monitor.rows().size(), 1);
        QCOMPARE(t.cpuOf(5), std::optional(50.0));
    }

    void noTimePassedGivesNoShare()
    {
        Monitor t;
        t.sample({ process(1, 10) });
        // The counter moved by 2 s but the clock did not move, so there is nothing to divide by
        // and the row stays without a share.
        t.sample({ process(1, 12) }, 0ms);
        QVERIFY(!t.cpuOf(1));
    }

    // The share is counted over the time that really passed, whatever the wall clock did
    // between the samples.
    void aSteppedWallClockKeepsTheShare_data()
    {
        QTest::addColumn<int>("stepSeconds");
        QTest::newRow("set back an hour") << -3600;
        QTest::newRow("set forward an hour") << 3600;
        // The least obvious step: the wall clock would still show 3 s passed, turning 2 s of CPU
        // into a believable but false 67% where 50% is right.
        QTest::newRow("set back a second") << -1;
    }
    void aSteppedWallClockKeepsTheShare()
    {
        QFETCH(int, stepSeconds);
        Monitor t;
        t.sample({ process(1, 10) });
        t.clock.stepWallClock(std::chrono::seconds(stepSeconds));
        t.sample({ process(1, 12) }, 4s);
        QCOMPARE(t.cpuOf(1), std::optional(50.0));
    }

    void emptyTableSaysSo()
    {
        Monitor t;
        t.sample({ process(1, 10) });
        // An empty table counts as a finished sample: changed() is still sent, the rows are
        // cleared and the message says that there are no figures.
        t.sample({});
        QVERIFY(t.monitor.rows().isEmpty());
        QCOMPARE(t.monitor.message(), u"Process metrics are unavailable on this computer."_s);
        // The previous readings went with the empty sample.
        t.sample({ process(1, 12) });
        QVERIFY(!t.cpuOf(1));
    }

    void secondRefreshWhileReadingIsDropped()
    {
        Monitor t;
        QSignalSpy changed(&t.monitor, &ProcessMonitor::changed);
        t.monitor.refresh();
        QVERIFY(t.monitor.isLoading());
        // This call comes while the first reading is under way. It is dropped, not queued, so no
        // second reading follows.
        t.monitor.refresh();
        QVERIFY(changed.wait(5000));
        QVERIFY(!t.monitor.isLoading());
        // Leaves time for a second signal or reading to turn up before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(t.table->reads.load(), 1);
    }

    void monitorGoneWhileReadingIsHarmless()
    {
        ManualClock clock;
        // Both flags are shared with the reader, which may still be running after the monitor has
        // gone.
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto returned = std::make_shared<std::atomic<bool>>(false);
        auto monitor = std::make_unique<ProcessMonitor>(clock, [release, returned] {
            while (!release->load()) {
                QThread::msleep(1);
            }
            returned->store(true);
            return QList<ProcessReading> { process(1, 1) };
        });
        monitor->refresh();
        // The reader may still be held in its loop here, and it is let go only on the next line. A
        // destructor that waited for the reading to end would hang.
        monitor.reset();
        release->store(true);
        QTRY_VERIFY(returned->load());
        // Runs the event loop a little longer, so a late result would be delivered now, with no
        // monitor left to take it.
        QTest::qWait(20);
    }

    // A /proc file of a process stuck in the kernel can keep a reading waiting: readings take no
    // thread of the shared pool, and end while another task holds all of them.
    void readsWhileTheSharedPoolIsTaken()
    {
        // Declared before the monitor and so destroyed after it, which keeps the pool taken for
        // the monitor's whole life.
        const TakenSharedPool taken;
        Monitor t;
        t.sample({ process(1, 1) });
        QCOMPARE(t.monitor.rows().size(), 1);
    }

    void sortsRows_data()
    {
        QTest::addColumn<bool>("memory");
        QTest::addColumn<QList<qint32>>("order");

        // CPU: 1 → 0%, 2 → none, 3 → 50%, 4 → none, 5 → 0%. Memory: 10, 30, 20, 30, 5.
        QTest::newRow("by CPU, measured first, ties in order") << false << QList<qint32> { 3, 1, 5, 2, 4 };
        // Pids 2 and 4 tie at 30 and keep the table's order, followed by 20, 10 and 5.
        QTest::newRow("by memory, ties in order") << true << QList<qint32> { 2, 4, 3, 1, 5 };
    }
    void sortsRows()
    {
        QFETCH(bool, memory);
        QFETCH(QList<qint32>, order);

        Monitor t;
        // Pids 2 and 4 are left out of this baseline, so they have no share in the next sample.
        // Pid 3 then adds 2 s in 4 s, while pids 1 and 5 add nothing and get a measured 0%, which
        // sorts before no share at all.
        t.sample({ process(1, 1), process(3, 1), process(5, 1) });
        t.sample({ process(1, 1, 10), process(2, 1, 30, 7), process(3, 3, 20), process(4, 1, 30),
                   process(5, 1, 5) });
        QList<qint32> pids;
        for (const ProcessUsage &row : t.monitor.sorted(memory)) {
            pids.append(row.reading.pid);
        }
        QCOMPARE(pids, order);
        // The rows themselves keep the table's order.
        QCOMPARE(t.monitor.rows().first().reading.pid, 1);
    }

    // This computer's own /proc, with a child that keeps one core busy. The share must agree
    // with the run time the scheduler gave the child over the same stretch; on a machine with a
    // core to spare that is one core, 80 to 120 %.
    void busyChildUsesAboutOneCore()
    {
        QProcess child;
        // Discarding the output keeps the child from blocking on a full pipe, which would take it
        // off its core.
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(u"yes"_s, {});
        QVERIFY(child.waitForStarted());
        const qint32 pid = qint32(child.processId());
        const QString schedstat = u"/proc/"_s + QString::number(pid) + u"/schedstat"_s;
        // The first number in schedstat is the time spent running, in nanoseconds. It is a source
        // apart from the tick counters in stat that the table reader parses.
        const auto ranFor = [&schedstat] { return readFile(schedstat).split(' ').value(0).toDouble() / 1e9; };

        ProcessMonitor monitor(Clock::system());
        QSignalSpy changed(&monitor, &ProcessMonitor::changed);
        QElapsedTimer wall;
        const double ranBefore = ranFor();
        wall.start();
        monitor.refresh();
        QVERIFY(changed.wait(5000));
        // A long stretch keeps rounding small: at 100 ticks a second, one tick in 2 s is half a
        // percent.
        QTest::qWait(2000);
        monitor.refresh();
        QVERIFY(changed.wait(5000));
        // For example, 1.9 s of running in a stretch of 2 s is 95%.
        const double scheduled = (ranFor() - ranBefore) / (double(wall.elapsed()) / 1000.0) * 100.0;
        child.kill();
        child.waitForFinished();

        std::optional<double> share;
        for (const ProcessUsage &row : monitor.rows()) {
            if (row.reading.pid == pid) {
                share = row.cpu;
                QCOMPARE(row.reading.name, u"yes"_s);
            }
        }
        QVERIFY(share);
        const QByteArray figures = QByteArray::number(*share) + " against " + QByteArray::number(scheduled);
        // The two figures are taken at slightly different moments, so they may differ by 15
        // points. On a crowded machine that gives the child 60%, a share from 45 to 75 passes.
        QVERIFY2(std::abs(*share - scheduled) <= 15, figures.constData());
        if (scheduled >= 85) {
            QVERIFY2(*share >= 80 && *share <= 120, figures.constData());
        }
    }
};

// Runs the tests with an event loop but no display; the queued results and timed waits above need
// that loop.
QTEST_GUILESS_MAIN(ProcessMonitorTest)
#include "ProcessMonitorTest.moc"
