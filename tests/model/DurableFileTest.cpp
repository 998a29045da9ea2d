/*
 * Writes real files into temporary folders through DurableFile::write and checks what a reader
 * finds afterwards: content, mode, size and neighbouring files. The failure tests tell two
 * exceptions apart, IoError for a folder that cannot be made and PosixError for a flush that
 * failed. Each test takes a descriptor count before the write and compares it at the end, so a
 * leak shows on the failing paths too.
 */
#include "windows/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The listing may count the descriptor it reads through, which adds the same to each result, so
// only the difference of two calls means anything. QDir::System keeps entries such as sockets and
// pipes in the count.
int openDescriptors()
{
    return int(
        QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// The marker keeps a file that cannot be opened apart from an empty one, which yields an empty
// array.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Lowers the limit of open descriptors for its lifetime, whoever runs the test.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        // Starts from the saved values so that the hard limit stays as it was. Lowering that too
        // would keep an unprivileged process from raising the soft limit again in the destructor.
        rlimit tight = m_saved;
        tight.rlim_cur = limit;
        m_applied = ::setrlimit(RLIMIT_NOFILE, &tight) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool applied() const { return m_applied; }

private:
    rlimit m_saved {};
    bool m_applied = false;
};

} // namespace

class DurableFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesTheWholeFile_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::newRow("into a folder chain that does not exist yet")
            << "a/b/c/window-recovery.json" << QList<QByteArray> { R"({"windows":[]})" };
        QTest::newRow("the same bytes twice") << "record" << QList<QByteArray> { "same", "same" };
        QTest::newRow("empty content") << "record" << QList<QByteArray> { "" };
        // The second write must leave 5 bytes, with no tail of the 27 written before.
        QTest::newRow("shorter over longer")
            << "record" << QList<QByteArray> { "a much longer first version", "short" };
    }
    void replacesTheWholeFile()
    {
        QFETCH(QString, relativePath);
        QFETCH(QList<QByteArray>, writes);
        QTemporaryDir dir;
        const QString path = dir.filePath(relativePath);
        const int descriptors = openDescriptors();
        for (const QByteArray &bytes : writes) {
            DurableFile::write(bytes, path);
            QCOMPARE(contentOf(path), bytes);
        }
        struct stat info
        { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits, leaving read and write for the owner alone.
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(qint64(info.st_size), qint64(writes.last().size()));
        // No temporary file is left beside it and no descriptor stays open.
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden),
                 QStringList { QFileInfo(path).fileName() });
        QCOMPARE(openDescriptors(), descriptors);
    }

    void aFileWhereAFolderMustBeFails_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("parent is a file") << "blocker/record";
        QTest::newRow("ancestor is a file") << "blocker/sub/record";
    }
    void aFileWhereAFolderMustBeFails()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir dir;
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // Closed before the count below, so that this descriptor is not part of the baseline.
        blocker.close();
        const int descriptors = openDescriptors();
        try {
            DurableFile::write("bytes", dir.filePath(relativePath));
            QFAIL("the write went through");
        } catch (const PosixError &) {
            QFAIL("a folder failure was reported as a failed flush");
        } catch (const IoError &error) {
            // ENOTDIR is what the system reports when a path component is a file.
            QCOMPARE(error.message(), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
        }
        QCOMPARE(openDescriptors(), descriptors);
        QCOMPARE(contentOf(dir.filePath("blocker")), QByteArray());
    }

    void aFailedFlushIsAnInputOutputError()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("record");
        DurableFile::write("old", path);
        const int descriptors = openDescriptors();

        // Room for exactly one more descriptor: the write and the file's flush get it, the
        // folder's flush cannot open the folder.
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // open hands out the lowest free number, so every number below this one is taken and the
        // next open gets this one again.
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        // Stays 0 if nothing is thrown, which fails the comparison with EIO.
        int code = 0;
        {
            // The limit is one above the highest number allowed: with 7 as the lowest free, a
            // limit of 8 admits 7 and nothing after it. The block ends before the checks, which
            // need descriptors of their own.
            const DescriptorLimit limit(rlim_t(lowestFree) + 1);
            QVERIFY(limit.applied());
            try {
                DurableFile::write("new", path);
            } catch (const PosixError &error) {
                code = error.code();
            }
        }
        QCOMPARE(code, EIO);
        // The replacement came before the flush, so the new content is already in place.
        QCOMPARE(contentOf(path), QByteArray("new"));
        QCOMPARE(openDescriptors(), descriptors);
    }
};

QTEST_GUILESS_MAIN(DurableFileTest)
#include "DurableFileTest.moc"
