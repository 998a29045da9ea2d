#include "model/commandbar/CommandUsageStore.h"
#include "support/HostileFiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime usageNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

QString usageFile(const QTemporaryDir &folder)
{
    return folder.filePath(u"command-usage.json"_s);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class CommandUsageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsUses();
    void prunesAtTheFirstNewIdPastTheLimit();
    void pruningKeepsTheHighestBoosts();
    void savesCompactOwnerOnlyAndReadsBack();
    void unreadableFilesGiveEmptyUsage_data();
    void unreadableFilesGiveEmptyUsage();
    void hostileFilesGiveEmptyUsageWithoutWaiting_data();
    void hostileFilesGiveEmptyUsageWithoutWaiting();
};

void CommandUsageTest::countsUses()
{
    CommandUsage usage;
    usage.record(u"app:/a"_s, usageNow);
    QCOMPARE(usage.records.value(u"app:/a"_s), (CommandUsage::Record { 1, CommandUsage::seconds(usageNow) }));
    usage.record(u"app:/a"_s, usageNow.addSecs(60));
    QCOMPARE(usage.records.value(u"app:/a"_s).count, 2);
    QCOMPARE(usage.records.value(u"app:/a"_s).last, CommandUsage::seconds(usageNow) + 60);

    // A count read from a file may stand at the limit, or at 0.
    usage.records.insert(u"full"_s, { std::numeric_limits<qint64>::max(), 0 });
    usage.record(u"full"_s, usageNow);
    QCOMPARE(usage.records.value(u"full"_s).count, std::numeric_limits<qint64>::max());
    usage.records.insert(u"zero"_s, { 0, 0 });
    usage.record(u"zero"_s, usageNow);
    QCOMPARE(usage.records.value(u"zero"_s).count, 1);
}

void CommandUsageTest::prunesAtTheFirstNewIdPastTheLimit()
{
    CommandUsage usage;
    // Three uses yesterday (a boost of about 1.81) and 499 single uses a month ago (about 0.05).
    for (int i = 0; i < 3; ++i) {
        usage.record(u"app:/recent"_s, usageNow.addDays(-1));
    }
    for (int i = 0; i < 499; ++i) {
        usage.record(u"app:/old%1"_s.arg(i), usageNow.addDays(-30));
    }
    QCOMPARE(usage.records.size(), 500);
    const CommandUsage::Record recent = usage.records.value(u"app:/recent"_s);
    QVERIFY(std::fabs(CommandUsage::boost(&recent, usageNow) - 1.81) < 0.01);
    const CommandUsage::Record old = usage.records.value(u"app:/old0"_s);
    QVERIFY(std::fabs(CommandUsage::boost(&old, usageNow) - 0.051) < 0.001);

    // Another use of a known id adds no record.
    usage.record(u"app:/old7"_s, usageNow.addDays(-30));
    QCOMPARE(usage.records.size(), 500);

    usage.record(u"app:/new"_s, usageNow);
    QCOMPARE(usage.records.size(), 375);
    QCOMPARE(usage.records.value(u"app:/recent"_s).count, 3);
    QVERIFY(usage.records.contains(u"app:/new"_s));
    QVERIFY(usage.records.contains(u"app:/old7"_s));
}

void CommandUsageTest::pruningKeepsTheHighestBoosts()
{
    // The record just added goes too when 375 others rank above it.
    CommandUsage usage;
    for (int i = 0; i < 500; ++i) {
        usage.records.insert(u"app:/%1"_s.arg(i), { 3, CommandUsage::seconds(usageNow) - 3600.0 * (i % 20) });
    }
    usage.record(u"app:/new"_s, usageNow);
    QCOMPARE(usage.records.size(), 375);
    QVERIFY(!usage.records.contains(u"app:/new"_s));
    // Each of the hours 0 to 19 holds 25 records: those of hours 0 to 14 stay.
    for (auto it = usage.records.cbegin(); it != usage.records.cend(); ++it) {
        QVERIFY2(CommandUsage::seconds(usageNow) - it->last <= 14 * 3600.0, qPrintable(it.key()));
    }
}

void CommandUsageTest::savesCompactOwnerOnlyAndReadsBack()
{
    QTemporaryDir home;
    const QString folder = home.filePath(u"missing/Halvorn"_s);
    QCOMPARE(CommandUsageStore::load(folder), CommandUsage());

    CommandUsage usage;
    usage.record(u"web:https://me:secret@example.com/"_s, usageNow);
    usage.records.insert(u"app:/full"_s, { std::numeric_limits<qint64>::max(), 1234.5678 });
    usage.records.insert(u"app:/zero"_s, { 0, -42 });
    const mode_t previous = ::umask(022);
    CommandUsageStore::save(usage, folder);
    ::umask(previous);

    QFile file(QDir(folder).filePath(u"command-usage.json"_s));
    struct stat status
    { };
    QCOMPARE(::stat(QFile::encodeName(file.fileName()).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith(R"({"records":{)"));
    QVERIFY2(!bytes.contains('\n') && !bytes.contains(": "), bytes.constData());
    QVERIFY(bytes.contains("\"count\":9223372036854775807"));

    QCOMPARE(CommandUsageStore::load(folder), usage);
}

void CommandUsageTest::unreadableFilesGiveEmptyUsage_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("dates as text")
        << R"({"records":{"app:/a":{"count":1,"last":"2024-01-01T00:00:00Z"}}})"_ba;
    QTest::newRow("no records") << R"({"usage":{"app:/a":{"count":1,"last":1}}})"_ba;
    QTest::newRow("records not an object") << R"({"records":[]})"_ba;
    QTest::newRow("count missing") << R"({"records":{"app:/a":{"last":1}}})"_ba;
    QTest::newRow("count as text") << R"({"records":{"app:/a":{"count":"1","last":1}}})"_ba;
    QTest::newRow("fractional count") << R"({"records":{"app:/a":{"count":1.5,"last":1}}})"_ba;
    QTest::newRow("count past 64 bits")
        << R"({"records":{"app:/a":{"count":9223372036854775808,"last":1}}})"_ba;
    QTest::newRow("last past the double range") << R"({"records":{"app:/a":{"count":1,"last":1e999}}})"_ba;
    QTest::newRow("not JSON") << "records"_ba;
    QTest::newRow("empty") << QByteArray();
    // A valid record padded past the size limit.
    QTest::newRow("five mebibytes") << R"({"records":{"app:/a":{"count":1,"last":1}}})"_ba
            + QByteArray(5 * 1024 * 1024, ' ');
}

void CommandUsageTest::unreadableFilesGiveEmptyUsage()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    QVERIFY(writeBytes(usageFile(folder), bytes));
    QCOMPARE(CommandUsageStore::load(folder.path()), CommandUsage());

    // The next use overwrites it.
    CommandUsage usage;
    usage.record(u"app:/b"_s, usageNow);
    CommandUsageStore::save(usage, folder.path());
    QCOMPARE(CommandUsageStore::load(folder.path()), usage);
}

void CommandUsageTest::hostileFilesGiveEmptyUsageWithoutWaiting_data()
{
    HostileFiles::addRows();
}

void CommandUsageTest::hostileFilesGiveEmptyUsageWithoutWaiting()
{
    QFETCH(std::optional<HostileFiles::Kind>, hostile);
    QTemporaryDir folder;
    QVERIFY(HostileFiles::make(*hostile, usageFile(folder)));
    QCOMPARE(CommandUsageStore::load(folder.path()), CommandUsage());

    // The next use replaces it, unless it is a folder.
    CommandUsage usage;
    usage.record(u"app:/b"_s, usageNow);
    CommandUsageStore::save(usage, folder.path());
    QCOMPARE(CommandUsageStore::load(folder.path()),
             *hostile == HostileFiles::Kind::folder ? CommandUsage() : usage);
}

QTEST_APPLESS_MAIN(CommandUsageTest)
#include "CommandUsageTest.moc"
