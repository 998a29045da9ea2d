#include "services/usage/UsageDatabase.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A database made by the test through SQLite itself.
void usageDbMake(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(result == SQLITE_OK, qPrintable(message));
}

QString usageDbFailure(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DomainError &error) {
        return error.message();
    }
    return u"no failure"_s;
}

QByteArray usageDbDigest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
        : QByteArray();
}

const QString usageDbTooLarge = u"Choose a local usage database smaller than 2 GB."_s;

} // namespace

class UsageDatabaseTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void initTestCase()
    {
        m_path = m_dir.filePath(u"usage.db"_s);
        usageDbMake(m_path,
                    "CREATE TABLE t(i INTEGER, f REAL, s TEXT, b BLOB, n);"
                    "INSERT INTO t VALUES (5, 2.5, '', x'00ff', NULL);");
    }

    void readsValuesOfEveryKind()
    {
        const QByteArray before = usageDbDigest(m_path);
        UsageDatabase database(m_path);
        const QList<UsageDatabase::Row> rows = database.rows(u"SELECT i, f, s, b, n FROM t"_s);
        QCOMPARE(rows.size(), 1);
        const UsageDatabase::Row expected { 5.0, 2.5, QString(), std::monostate {}, std::monostate {} };
        QVERIFY(rows.first() == expected);
        QVERIFY(database.rows(u"PRAGMA query_only"_s).first() == UsageDatabase::Row { 1.0 });
        // Nothing can be written, and nothing was.
        QCOMPARE(usageDbFailure([&] { database.rows(u"INSERT INTO t(i) VALUES (1)"_s); }),
                 u"The usage database is busy, changed, or exceeded the read limit. Refresh after the active "
                 u"response "
                 "finishes."_s);
        QCOMPARE(usageDbDigest(m_path), before);
    }

    void capsRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("100,000") << 100'000 << u"no failure"_s;
        QTest::newRow("100,001")
            << 100'001 << u"The usage history exceeds the refresh limit. No partial total is shown."_s;
    }
    void capsRows()
    {
        QFETCH(int, count);
        QFETCH(QString, outcome);
        UsageDatabase database(m_path);
        const QString sql
            = u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT x FROM c"_s
                  .arg(count);
        QList<UsageDatabase::Row> rows;
        QCOMPARE(usageDbFailure([&] { rows = database.rows(sql); }), outcome);
        QCOMPARE(rows.size(), outcome == "no failure"_L1 ? count : 0);
    }

    void capsText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("outcome");
        // Four texts of 4,000,000 bytes: each within SQLite's own length limit of 8,000,000.
        QString four = u"SELECT hex(zeroblob(2000000))"_s;
        for (int i = 0; i < 3; ++i) {
            four += u" UNION ALL SELECT hex(zeroblob(2000000))"_s;
        }
        QTest::newRow("16,000,000 bytes") << four << u"no failure"_s;
        QTest::newRow("16,000,001 bytes")
            << four + u" UNION ALL SELECT 'x'"_s << u"Usage metadata exceeds the refresh limit."_s;
    }

    void capsText()
    {
        QFETCH(QString, sql);
        QFETCH(QString, outcome);
        UsageDatabase database(m_path);
        QCOMPARE(usageDbFailure([&] { database.rows(sql); }), outcome);
    }

    void refusesAnUnknownSchema()
    {
        UsageDatabase database(m_path);
        QCOMPARE(usageDbFailure([&] { database.rows(u"SELECT x FROM missing"_s); }),
                 u"This usage database has an unsupported schema. No partial total is shown."_s);
    }

    void refusesWhatIsNoDatabaseFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("link") << u"link"_s << usageDbTooLarge;
        QTest::newRow("folder") << u"folder"_s << usageDbTooLarge;
        QTest::newRow("2,000,000,001 bytes") << u"huge"_s << usageDbTooLarge;
        QTest::newRow("2,000,000,000 bytes") << u"largest"_s << u"no failure"_s;
        QTest::newRow("through a linked folder") << u"linkedFolder"_s << u"no failure"_s;
    }
    void refusesWhatIsNoDatabaseFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        QString path = dir.filePath(u"db"_s);
        if (kind == "link"_L1) {
            QVERIFY(QFile::link(m_path, path));
        } else if (kind == "folder"_L1) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "linkedFolder"_L1) {
            QVERIFY(QFile::link(m_dir.path(), dir.filePath(u"folder"_s)));
            path = dir.filePath(u"folder/usage.db"_s);
        } else {
            // Sparse: no disk is used for the zeros.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(kind == "huge"_L1 ? 2'000'000'001 : 2'000'000'000));
        }
        QCOMPARE(usageDbFailure([&] { UsageDatabase database(path); }), outcome);
    }

    void givesUpOnALockedDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"locked.db"_s);
        usageDbMake(path, "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE; UPDATE t SET x = 2;", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QCOMPARE(usageDbFailure([&] {
                     UsageDatabase database(path);
                     database.rows(u"SELECT x FROM t"_s);
                 }),
                 u"The usage database is busy, changed, or exceeded the read limit. Refresh after the active "
                 u"response "
                 "finishes."_s);
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }

    void stopsWhenCancelled()
    {
        Cancellation cancellation;
        UsageDatabase database(m_path, &cancellation);
        cancellation.cancel();
        QVERIFY_THROWS_EXCEPTION(TaskCancelled, database.rows(u"SELECT 1"_s));
    }
};

QTEST_GUILESS_MAIN(UsageDatabaseTest)
#include "UsageDatabaseTest.moc"
