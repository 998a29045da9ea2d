/*
 * Builds SQLite files with the C interface and checks what UsageDatabase reads from them, what it
 * refuses, and that it leaves them unchanged. Most tests run the constructor or rows() inside
 * usageDbFailure, which turns a DomainError into its message, so that success and failure compare
 * as plain text. The database made in initTestCase is shared by several tests and must keep its
 * contents; tests that need a lock, a journal or an odd file make their own folder. File digests
 * taken before and after a reading show whether it wrote anything.
 */
#include "services/usage/UsageDatabase.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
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
    // The message is copied before SQLite's buffer is freed. It is null after a success, hence the
    // empty text in its place.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    // Checked only after the close, because a failing QVERIFY2 returns from the function at once
    // and would leave the database open.
    QVERIFY2(result == SQLITE_OK, qPrintable(message));
}

// Gives the message of a DomainError, or "no failure" when the work ends normally; data rows use
// that same text as their expected outcome. An exception of an unrelated type passes through to
// the test.
QString usageDbFailure(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DomainError &error) {
        return error.message();
    }
    return u"no failure"_s;
}

// A file that cannot be opened gives an empty array, which differs from the digest of an empty
// file, so a vanished file is not mistaken for an empty one.
QByteArray usageDbDigest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
        : QByteArray();
}

// The same message is expected for a link and for a folder as for a file over the size limit.
const QString usageDbTooLarge = u"Choose a local usage database smaller than 2 GB."_s;

} // namespace

class UsageDatabaseTest : public QObject
{
    Q_OBJECT

private:
    // Holds the shared database for as long as the test object lives; the folder is removed with
    // it.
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
        // Integers and reals both come back as doubles, so 5 reads as 5.0. The blob and the NULL
        // both come back as monostate, which means a caller cannot tell them apart.
        const UsageDatabase::Row expected { 5.0, 2.5, QString(), std::monostate {}, std::monostate {} };
        QVERIFY(rows.first() == expected);
        QVERIFY(database.rows(u"PRAGMA query_only"_s).first() == UsageDatabase::Row { 1.0 });
        // Nothing can be written, and nothing was.
        QCOMPARE(usageDbFailure([&] { database.rows(u"INSERT INTO t(i) VALUES (1)"_s); }),
                 u"The usage database is busy, changed, or exceeded the read limit. Refresh after the active "
                 u"response "
                 "finishes."_s);
        // An error alone would not prove that the file was left as it was, so its bytes are
        // compared too.
        QCOMPARE(usageDbDigest(m_path), before);
    }

    void capsRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("outcome");
        // The two rows sit on either side of the limit: 100,000 rows are returned, and one more
        // makes the whole reading fail.
        QTest::newRow("100,000") << 100'000 << u"no failure"_s;
        QTest::newRow("100,001")
            << 100'001 << u"The usage history exceeds the refresh limit. No partial total is shown."_s;
    }
    void capsRows()
    {
        QFETCH(int, count);
        QFETCH(QString, outcome);
        // An hour is allowed so that the row limit, and not the time limit, decides the outcome on
        // a slow machine.
        UsageDatabase database(m_path, nullptr, std::chrono::hours(1));
        // The query counts from 1 to the wanted number by itself, so no table of that size has to
        // be stored.
        const QString sql
            = u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT x FROM c"_s
                  .arg(count);
        QList<UsageDatabase::Row> rows;
        QCOMPARE(usageDbFailure([&] { rows = database.rows(sql); }), outcome);
        // When rows() throws, the assignment never happens and the list stays empty: there is no
        // partial result to use by mistake.
        QCOMPARE(rows.size(), outcome == "no failure"_L1 ? count : 0);
    }

    void capsText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("outcome");
        // Four texts of 4,000,000 bytes: each within SQLite's own length limit of 8,000,000.
        QString four = u"SELECT hex(zeroblob(2000000))"_s;
        // hex() writes two characters for each byte, so 2,000,000 zero bytes become 4,000,000
        // characters, and four such rows make 16,000,000. UNION ALL is needed because a plain
        // UNION would merge the equal texts into one row.
        for (int i = 0; i < 3; ++i) {
            four += u" UNION ALL SELECT hex(zeroblob(2000000))"_s;
        }
        QTest::newRow("16,000,000 bytes") << four << u"no failure"_s;
        // The fifth row adds a single byte, which takes the total just past the limit although no
        // single text is too long.
        QTest::newRow("16,000,001 bytes")
            << four + u" UNION ALL SELECT 'x'"_s << u"Usage metadata exceeds the refresh limit."_s;
    }

    void capsText()
    {
        QFETCH(QString, sql);
        QFETCH(QString, outcome);
        // With room to spare on time: 16 MB of text can outlast the usual limit on a busy machine.
        UsageDatabase database(m_path, nullptr, std::chrono::hours(1));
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
        QTest::newRow("missing")
            << u"missing"_s
            << u"The selected usage database no longer exists. Choose it again in the widget's settings."_s;
        QTest::newRow("folder") << u"folder"_s << usageDbTooLarge;
        QTest::newRow("2,000,000,001 bytes") << u"huge"_s << usageDbTooLarge;
        QTest::newRow("2,000,000,000 bytes") << u"largest"_s << u"no failure"_s;
        // Only a link in the last part of the path is refused; a real file reached through a
        // linked folder is accepted.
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
        } else if (kind == "missing"_L1) {
            // The folder "gone" is never made, so the parent of the file is missing as well as the
            // file.
            path = dir.filePath(u"gone/usage.db"_s);
        } else if (kind == "linkedFolder"_L1) {
            QVERIFY(QFile::link(m_dir.path(), dir.filePath(u"folder"_s)));
            path = dir.filePath(u"folder/usage.db"_s);
        } else {
            // Sparse: no disk is used for the zeros.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(kind == "huge"_L1 ? 2'000'000'001 : 2'000'000'000));
        }
        // Only the constructor runs, without a query. That is why a file of nothing but zeros can
        // stand for a database of exactly the largest size.
        QCOMPARE(usageDbFailure([&] { UsageDatabase database(path); }), outcome);
    }

    // Nothing appears or changes beside the other program's database, whatever its journal.
    void leavesTheFilesBesideItAlone_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("rollback journal") << u"rollback"_s;
        QTest::newRow("write-ahead log, closed") << u"walClosed"_s;
        QTest::newRow("write-ahead log in use, pages in the log") << u"walOpen"_s;
    }
    void leavesTheFilesBesideItAlone()
    {
        QFETCH(QString, journal);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"tool.db"_s);
        // The WAL mode is kept in the database file itself. When the last connection closes,
        // SQLite moves the log into the database and removes the files beside it, so "walClosed"
        // starts with one file that a plain reader would add others to.
        usageDbMake(path,
                    journal == "rollback"_L1 ? "CREATE TABLE t(x); INSERT INTO t VALUES (1);"
                                             : "PRAGMA journal_mode=WAL; CREATE TABLE t(x); "
                                               "INSERT INTO t VALUES (1);");
        // The tool itself, still running, with a row that is only in its log.
        sqlite3 *tool = nullptr;
        if (journal == "walOpen"_L1) {
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &tool), SQLITE_OK);
            // With automatic checkpoints off and the connection still open, row 2 stays in the log
            // and is not moved into the main file.
            QCOMPARE(sqlite3_exec(tool, "PRAGMA wal_autocheckpoint=0; INSERT INTO t VALUES (2);", nullptr,
                                  nullptr, nullptr),
                     SQLITE_OK);
        }
        // Maps each file name to its digest, hidden files included, so a file that is added,
        // removed or altered makes two snapshots differ.
        const auto folder = [&dir] {
            QMap<QString, QByteArray> files;
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
                files.insert(name, usageDbDigest(dir.filePath(name)));
            }
            return files;
        };
        const QMap<QString, QByteArray> before = folder();
        {
            UsageDatabase database(path);
            const QList<UsageDatabase::Row> rows = database.rows(u"SELECT count(*) FROM t"_s);
            // A count of 2 shows that the log was read as well: one row is in the main file and
            // one only in the log.
            QVERIFY(rows.value(0) == UsageDatabase::Row { journal == "walOpen"_L1 ? 2.0 : 1.0 });
            // Compared while the reader is open and again after it is gone, since SQLite can
            // create files on opening and can change or remove them on closing.
            QCOMPARE(folder(), before);
        }
        QCOMPARE(folder(), before);
        sqlite3_close(tool);
    }

    // A write another program left half done (a hot journal) is for a writer to finish: the
    // reading says the database is busy and leaves the journal alone.
    void leavesADatabaseBeingWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"tool.db"_s);
        // 2,000 rows of 500 characters come to about 1 MB, far more than the two pages of cache
        // the writer gets below, so its changes have to spill to the file before a commit.
        usageDbMake(path,
                    "CREATE TABLE t(x); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                    "WHERE i < 2000) INSERT INTO t SELECT printf('%500d', i) FROM c;");
        // A writer whose changes spill to the file while its journal is synced, cut off there:
        // its journal is kept, and put back once the writer is gone.
        sqlite3 *writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
        QCOMPARE(sqlite3_exec(writer, "PRAGMA cache_size=2; BEGIN; UPDATE t SET x = 'y' || x;", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        QFile journal(path + u"-journal"_s);
        QVERIFY(journal.open(QIODevice::ReadOnly));
        // The copy must be taken before the rollback, which deletes the journal.
        const QByteArray kept = journal.readAll();
        journal.close();
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        // Confirms that a real journal was copied; putting back an empty one would leave nothing
        // for the reader to trip over.
        QVERIFY(kept.startsWith(QByteArray::fromHex("d9d505f920a163d7")));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(kept);
        journal.close();

        // Both steps are inside the lambda, so the test does not depend on whether opening or
        // reading reports the journal.
        QCOMPARE(usageDbFailure([&] {
                     UsageDatabase database(path);
                     database.rows(u"SELECT count(*) FROM t"_s);
                 }),
                 u"The usage database is busy, changed, or exceeded the read limit. Refresh after the "
                 u"active response finishes."_s);
        // The journal stays for the writer.
        QCOMPARE(usageDbDigest(journal.fileName()),
                 QCryptographicHash::hash(kept, QCryptographicHash::Sha256));
    }

    void givesUpOnALockedDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"locked.db"_s);
        usageDbMake(path, "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
        // An exclusive transaction keeps readers out as well as writers. It is held until after
        // the check, so the reading can end only by giving up.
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
        // Cancelled after the database is open, so it is rows() that has to notice it.
        cancellation.cancel();
        QVERIFY_THROWS_EXCEPTION(TaskCancelled, database.rows(u"SELECT 1"_s));
    }
};

QTEST_GUILESS_MAIN(UsageDatabaseTest)
#include "UsageDatabaseTest.moc"
