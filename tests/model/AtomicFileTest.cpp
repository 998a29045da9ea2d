/*
 * Exercises AtomicFile on real files in a fresh temporary folder per test: replacing, creating,
 * making folders and sweeping away leftover temporary files. After both successful and failing
 * writes the tests look at content, mode bits, the names in the folder and the number of open
 * descriptors, so that a leak shows as well as a wrong result. The helpers count descriptors, read
 * a file back and force the process to run out of descriptors. The last test runs sweeps beside a
 * writing thread.
 */
#include "model/common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Counts the entries of Linux's /proc/self/fd. Reading the folder takes a descriptor itself, so
// the number is only good for comparing one call with another. QDir::System is needed for links
// whose target is no path, such as those of pipes and sockets.
int openDescriptors()
{
    return int(
        QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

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
        rlimit tight = m_saved;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        tight.rlim_cur = limit;
        m_applied = ::setrlimit(RLIMIT_NOFILE, &tight) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool applied() const { return m_applied; }

private:
    rlimit m_saved {};
    // False when the system refused the limit; a test has to check it, or a write could succeed
    // for want of any shortage.
    bool m_applied = false;
};

} // namespace

class AtomicFileTest : public QObject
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
        // Writing over the old file in place would leave the tail of its 27 bytes; the size must
        // be 5 afterwards.
        QTest::newRow("shorter over longer")
            << "record" << QList<QByteArray> { "a much longer first version", "short" };
    }
    void replacesTheWholeFile()
    {
        QFETCH(QString, relativePath);
        QFETCH(QList<QByteArray>, writes);
        QTemporaryDir dir;
        const QString path = dir.filePath(relativePath);
        // Taken before the first write, as the baseline for the comparison at the end.
        const int descriptors = openDescriptors();
        for (const QByteArray &bytes : writes) {
            AtomicFile::write(path, bytes, AtomicFile::Sync::durable);
            QCOMPARE(contentOf(path), bytes);
        }
        struct stat info
        { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // No mode is passed to write(), so this is its default: read and write for the owner
        // alone.
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(qint64(info.st_size), qint64(writes.last().size()));
        // No temporary file is left beside it and no descriptor stays open.
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden),
                 QStringList { QFileInfo(path).fileName() });
        QCOMPARE(openDescriptors(), descriptors);
    }

    // Every folder made for the program's files is its owner's alone, as the files are, under the
    // usual umask too; a folder that exists keeps its mode.
    void foldersItMakesAreOwnerOnly()
    {
        const mode_t saved = ::umask(022);
        // The umask belongs to the whole process, and a failing check leaves the function early;
        // the guard restores it on either way out.
        const auto restored = qScopeGuard([saved] { ::umask(saved); });
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("shared"));
        // Sets the mode outright, so the later comparison does not depend on what mkdir() chose.
        QVERIFY(::chmod(QFile::encodeName(dir.filePath("shared")).constData(), 0755) == 0);
        AtomicFile::makeFolders(dir.filePath("shared/Halvorn/Voice Memos"));
        // makeFolders() makes the last part of its path a folder too, while write() makes only the
        // folders above the file.
        AtomicFile::write(dir.filePath("written/Halvorn/record.json"), "{}", AtomicFile::Sync::durable);
        const auto modeOf = [&dir](const char *folder) {
            struct stat info
            { };
            // A folder that is missing gives 0, which matches neither of the expected modes.
            return ::stat(QFile::encodeName(dir.filePath(folder)).constData(), &info) == 0
                ? info.st_mode & 0777
                : 0u;
        };
        QCOMPARE(modeOf("shared"), 0755u);
        for (const char *made :
             { "shared/Halvorn", "shared/Halvorn/Voice Memos", "written", "written/Halvorn" }) {
            QCOMPARE(modeOf(made), 0700u);
        }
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
        blocker.close();
        const int descriptors = openDescriptors();
        try {
            AtomicFile::write(dir.filePath(relativePath), "bytes", AtomicFile::Sync::durable);
            QFAIL("the write went through");
        } catch (const PosixError &error) {
            // Reported as the folder's failure, never as a failed flush (EIO).
            QCOMPARE(error.code(), ENOTDIR);
        }
        QCOMPARE(openDescriptors(), descriptors);
        // The file in the way must survive, still empty, and not be replaced by a folder.
        QCOMPARE(contentOf(dir.filePath("blocker")), QByteArray());
    }

    void aWriteThatCannotStartKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("record");
        AtomicFile::write(path, "old", AtomicFile::Sync::durable);
        const int descriptors = openDescriptors();

        // No descriptor left: the temporary file cannot be created.
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        bool failed = false;
        {
            // A new descriptor must be numbered below the limit. If 5 is the lowest free number, a
            // limit of 5 makes the next open fail, while those already open keep working. The
            // block ends before the checks below because they need descriptors themselves.
            const DescriptorLimit limit { rlim_t(lowestFree) };
            QVERIFY(limit.applied());
            try {
                AtomicFile::write(path, "new", AtomicFile::Sync::durable);
            } catch (const IoError &) {
                failed = true;
            }
        }
        QVERIFY(failed);
        QCOMPARE(contentOf(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "record" });
        QCOMPARE(openDescriptors(), descriptors);
    }

    void createNeverReplacesAndKeepsTheGivenMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        AtomicFile::create(path, "first", 0640);
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask 07777 also covers the set-id and sticky bits, which must stay clear.
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
        try {
            AtomicFile::create(path, "second");
            QFAIL("an existing file was replaced");
        } catch (const PosixError &error) {
            QCOMPARE(error.code(), EEXIST);
        }
        QCOMPARE(contentOf(path), QByteArray("first"));
        // Nothing of the refused write is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "settings.json" });
        // Replacing a file of mode 0640 leaves 0644: the mode comes from the call, not from the
        // file replaced.
        AtomicFile::write(path, "third", AtomicFile::Sync::none, 0644);
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0644));
    }

    void removesOnlyItsOwnLeftovers()
    {
        QTemporaryDir dir;
        // A leftover is a dot, the file's name, another dot and exactly six characters. The first
        // two names match; the others have eight characters, lack the leading dot, belong to
        // another file or are the file itself.
        const QStringList names { ".config.json.a1B2c3", ".config.json.XXXXXX", ".config.json.toolong1",
                                  "config.json.a1B2c3",  ".other.json.a1B2c3",  "config.json" };
        for (const QString &name : names) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A link planted under a leftover's name is not followed or removed.
        QVERIFY(QFile::link(dir.filePath("config.json"), dir.filePath(".config.json.LINKED")));

        QCOMPARE(AtomicFile::removeLeftovers(dir.path(), "config.json"), 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                 QStringList({ ".config.json.LINKED", ".config.json.toolong1", ".other.json.a1B2c3",
                               "config.json", "config.json.a1B2c3" }));
    }

    // A sweep for leftovers running beside writes (as the one at start does) never takes a write's
    // file, also when the file's time stamp is older than the time the sweep goes by: the file
    // system stamps from a coarse clock, and the clock may be set back.
    void aSweepNeverTakesAWriteUnderWay_data()
    {
        QTest::addColumn<bool>("byTime");
        QTest::newRow("leftovers before a time") << true;
        QTest::newRow("every leftover of a name") << false;
    }
    void aSweepNeverTakesAWriteUnderWay()
    {
        QFETCH(bool, byTime);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.json");
        // Large content keeps each temporary file in place longer, giving the sweeps more chances
        // to meet one.
        const QByteArray bytes(2 * 1024 * 1024, 'x');
        std::atomic<bool> writing = true;
        // Filled by the writer thread alone and read only after join(), so it needs no lock.
        QStringList failures;
        // An exception leaving the thread's function would end the program, so failures are
        // collected as text. No check may return between here and join() either, as destroying a
        // thread that is still joinable also ends the program.
        std::thread writer([&] {
            for (int write = 0; write < 60; ++write) {
                try {
                    AtomicFile::write(path, bytes);
                } catch (const std::exception &failure) {
                    failures.append(QString::fromUtf8(failure.what()));
                }
            }
            writing = false;
        });
        // An hour ahead, so every temporary file counts as older than the limit and its age cannot
        // protect it.
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
        while (writing) {
            if (byTime) {
                AtomicFile::removeLeftovers(dir.path(), [](QStringView name) { return name == u"config.json"; },
                                            later);
            } else {
                AtomicFile::removeLeftovers(dir.path(), "config.json");
            }
        }
        writer.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u" | ")));
        QCOMPARE(contentOf(path), bytes);

        // A leftover no write has open still goes.
        QFile leftover(dir.filePath(".config.json.a1B2c3"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        // Once closed, the file differs from those of the running writes in that nobody holds it
        // open. The count of exactly 1 also shows that the 60 writes left nothing behind.
        leftover.close();
        QCOMPARE(byTime ? AtomicFile::removeLeftovers(
                              dir.path(), [](QStringView name) { return name == u"config.json"; }, later)
                        : AtomicFile::removeLeftovers(dir.path(), "config.json"),
                 1);
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "AtomicFileTest.moc"
