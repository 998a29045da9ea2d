#include "services/diagnostics/ProcessMemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr double kibibyte = 1024;
constexpr double mebibyte = 1048576;
#ifdef __SANITIZE_ADDRESS__
// The address sanitizer keeps a shadow byte for every eight it hands out, written as it hands
// them out: a block may cost the process up to an eighth more than its size. Only up to: the
// shadow of memory its allocator hands out again is there already, so a block may also cost no
// more than its size.
constexpr double shadowShare = 1.0 / 8;
#else
constexpr double shadowShare = 0;
#endif

} // namespace

class ProcessMemoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheStatusFile_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<double>("resident");
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("footprint");
        QTest::newRow("every field") << QByteArray(
            "Name:\thalvorn\nVmPeak:\t  900000 kB\nVmHWM:\t    4096 kB\n"
            "VmRSS:\t    2048 kB\nRssAnon:\t    1000 kB\n"
            "RssFile:\t     900 kB\nVmSwap:\t      24 kB\nThreads:\t3\n")
                                     << 2048 * kibibyte << 4096 * kibibyte << 1024 * kibibyte;
        QTest::newRow("resident size alone")
            << QByteArray("VmRSS:\t 512 kB\n") << 512 * kibibyte << 0.0 << 0.0;
        QTest::newRow("no swap field") << QByteArray("RssAnon:\t 300 kB\n") << 0.0 << 0.0 << 300 * kibibyte;
        QTest::newRow("not a count") << QByteArray("VmRSS:\t lots kB\nVmHWM:\t 12 MB\nRssAnon:\t -5 kB\n")
                                     << 0.0 << 0.0 << 0.0;
        QTest::newRow("empty") << QByteArray() << 0.0 << 0.0 << 0.0;
    }

    void readsTheStatusFile()
    {
        QFETCH(QByteArray, status);
        QFETCH(double, resident);
        QFETCH(double, peak);
        QFETCH(double, footprint);
        QTemporaryDir folder;
        QFile file(folder.filePath("status"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(status);
        file.close();

        const ProcessMemory memory = ProcessMemory::read(file.fileName());
        QCOMPARE(memory.resident, resident);
        QCOMPARE(memory.residentLifetimePeak, peak);
        QCOMPARE(memory.footprint, footprint);
    }

    void noFileGivesNothing()
    {
        QTemporaryDir folder;
        const ProcessMemory memory = ProcessMemory::read(folder.filePath("gone"));
        QCOMPARE(memory.resident, 0.0);
        QCOMPARE(memory.residentLifetimePeak, 0.0);
        QCOMPARE(memory.footprint, 0.0);
    }

    // This process's own figures follow 64 MiB that it writes to.
    void followsTouchedMemory()
    {
        const ProcessMemory before = ProcessMemory::read();
        QVERIFY(before.resident > 0);
        QVERIFY(before.footprint > 0);
        const QByteArray block(64 * 1024 * 1024, '\x5a');
        const ProcessMemory after = ProcessMemory::read();
        const double residentGrowth = (after.resident - before.resident) / mebibyte;
        const double footprintGrowth = (after.footprint - before.footprint) / mebibyte;
        const double least = 64;
        const double most = 64 * (1 + shadowShare);
        const auto near = [least, most](double growth) { return growth > least - 4 && growth < most + 8; };
        QVERIFY2(near(residentGrowth), qPrintable(QString::number(residentGrowth)));
        QVERIFY2(near(footprintGrowth), qPrintable(QString::number(footprintGrowth)));
        QVERIFY(after.residentLifetimePeak >= after.resident);
        QCOMPARE(block.back(), '\x5a');
    }
};

QTEST_GUILESS_MAIN(ProcessMemoryTest)
#include "ProcessMemoryTest.moc"
