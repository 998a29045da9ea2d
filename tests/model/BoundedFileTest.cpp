/*
 * Checks the reading of files whose kind and size cannot be relied on. The tests create real
 * entries in a temporary folder shared by the whole run, read them with a limit, and look at the
 * outcome: either the complete bytes, or a refusal with a size and a sentence for the user. Files
 * within the limit must come back whole and without spare room in memory, and the limit must hold
 * even where the size a file reports is wrong.
 */
#include "model/common/BoundedFile.h"

#include "support/HostileFiles.h"
#include "support/OrdinaryFileAccess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Refusal = BoundedFile::Refusal;

// What may sit where the program expects a file of its data folder or the file a user chose,
// made for real in a temporary folder.
class BoundedFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A file of `size` bytes that takes no room on disk.
    QString sparseFile(const QString &name, qint64 size) const
    {
        const QString path = m_dir.filePath(name);
        // An empty path stands for failure here and in `make`, so a test must check it before
        // reading.
        return HostileFiles::sparse(path, size) ? path : QString();
    }

    // Turns the name used in a data row into an entry on disk and returns its path, or an empty
    // string when it could not be created or the name is unknown.
    QString make(const QString &what)
    {
        // A slash would be taken for a folder: "link to /dev/zero" becomes the file name "link to
        // -dev-zero". The copy is needed because replace() changes the string it is called on.
        const QString path = m_dir.filePath(QString(what).replace(u'/', u'-'));
        if (what == "fifo") {
            return HostileFiles::make(HostileFiles::Kind::fifo, path) ? path : QString();
        }
        if (what == "link to /dev/zero") {
            return HostileFiles::make(HostileFiles::Kind::linkToZeroDevice, path) ? path : QString();
        }
        if (what == "folder") {
            return HostileFiles::make(HostileFiles::Kind::folder, path) ? path : QString();
        }
        if (what == "2 GB sparse file") {
            return HostileFiles::make(HostileFiles::Kind::sparse2GB, path) ? path : QString();
        }
        // The tests read with a limit of 1000 bytes, so 1001 is the smallest size to be refused.
        if (what == "one byte over the limit") {
            return sparseFile(what, 1001);
        }
        if (what == "socket") {
            // Binding a Unix socket creates its entry in the folder, and that entry stays after
            // the descriptor is closed.
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray native = QFile::encodeName(path);
            // The name must be strictly shorter than the field, which leaves room for the final
            // zero byte that `address {}` already put there.
            if (listener < 0 || native.size() >= qsizetype(sizeof(address.sun_path))) {
                return {};
            }
            std::copy(native.cbegin(), native.cend(), address.sun_path);
            const bool bound
                = ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
            ::close(listener);
            return bound ? path : QString();
        }
        if (what == "link refused") {
            // The target is a small regular file that would be accepted by itself, so a refusal
            // can only come from the link.
            const QString target = sparseFile(u"target"_qs, 10);
            return QFile::link(target, path) ? path : QString();
        }
        // The path is returned without creating anything, since its absence is what the row tests.
        if (what == "missing") {
            return path;
        }
        return {};
    }

private Q_SLOTS:
    // Each is refused at once, so a caller on the main thread never waits for it, and with
    // the reason its sentence gives.
    void refusesWhatIsNotASmallRegularFile_data()
    {
        // What is not a regular file is reported with size 0, while a file that is too large is
        // reported with its size.
        QTest::addColumn<QString>("what");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo" << Refusal::notAFile << qint64(0)
                              << "that file is not a regular file";
        QTest::newRow("link to /dev/zero")
            << "link to /dev/zero" << Refusal::notAFile << qint64(0) << "that file is not a regular file";
        QTest::newRow("folder") << "folder" << Refusal::notAFile << qint64(0)
                                << "that file is not a regular file";
        QTest::newRow("socket") << "socket" << Refusal::notAFile << qint64(0)
                                << "that file is not a regular file";
        QTest::newRow("2 GB sparse file") << "2 GB sparse file" << Refusal::tooLarge << qint64(2'000'000'000)
                                          << "that file is 2 GB, and the largest read is 1 KB";
        // The sentence rounds to whole kilobytes, so 1001 and 1000 bytes both read as 1 KB. The
        // exact size is still in the result.
        QTest::newRow("one byte over") << "one byte over the limit" << Refusal::tooLarge << qint64(1001)
                                       << "that file is 1 KB, and the largest read is 1 KB";
        QTest::newRow("missing") << "missing" << Refusal::missing << qint64(0) << "that file is not there";
    }
    void refusesWhatIsNotASmallRegularFile()
    {
        QFETCH(QString, what);
        QFETCH(Refusal, refusal);
        QFETCH(qint64, size);
        QFETCH(QString, reason);
        const QString path = make(what);
        QVERIFY(!path.isEmpty());
        const BoundedFile::Result result = BoundedFile::read(path, 1000);
        QVERIFY(!result);
        QCOMPARE(*result.refusal, refusal);
        QCOMPARE(result.size, size);
        // A refusal hands over no partial content.
        QVERIFY(result.bytes.isEmpty());
        QCOMPARE(BoundedFile::reason(result, "that file"), reason);
    }

    // The same link is read twice: refused when links are not allowed, then followed by default to
    // the 10 bytes of its target.
    void refusesALinkWhereLinksAreNot()
    {
        const QString path = make("link refused");
        QVERIFY(!path.isEmpty());
        QCOMPARE(*BoundedFile::read(path, 1000, BoundedFile::Links::refuse).refusal, Refusal::notAFile);
        QCOMPARE(BoundedFile::read(path, 1000).bytes.size(), 10);
    }

    void refusesWhatItMayNotOpen()
    {
        const QString path = sparseFile("private", 10);
        // Only writing is left to the owner, so opening the file for reading is denied. Such
        // permission bits do not hold back root.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // Lives until the end of the test, so it spans the read below.
        const OrdinaryFileAccess ordinary;
        const BoundedFile::Result result = BoundedFile::read(path, 1000);
        QCOMPARE(*result.refusal, Refusal::unreadable);
        QCOMPARE(BoundedFile::reason(result, "that file"), "you may not open that file");
    }

    void readsARegularFileWhole_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("small") << qint64(120);
        // The limit itself is allowed: 1000 bytes pass, and 1001 are refused in the table above.
        QTest::newRow("exactly the limit") << qint64(1000);
    }
    void readsARegularFileWhole()
    {
        QFETCH(qint64, size);
        const QString path = m_dir.filePath("good");
        QFile file(path);
        // Every row writes to the same path, so the content of the row before has to be cut off.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray content(size, 'x');
        file.write(content);
        file.close();
        const BoundedFile::Result result = BoundedFile::read(path, 1000);
        QVERIFY(result);
        QCOMPARE(result.bytes, content);
        QVERIFY(BoundedFile::reason(result, "that file").isEmpty());
    }

    // The bytes take no more room than the file: a caller may keep them for the program's life.
    void holdsNoRoomBeyondTheFile_data()
    {
        // The sizes are chosen around the growth of a read buffer, where bytes read in steps would
        // most easily leave unused capacity behind.
        QTest::addColumn<qint64>("size");
        QTest::newRow("within the first read") << qint64(20'000);
        QTest::newRow("a little past a doubling") << qint64(344'000);
        QTest::newRow("a megabyte and a byte") << qint64(1024 * 1024 + 1);
    }
    void holdsNoRoomBeyondTheFile()
    {
        QFETCH(qint64, size);
        const QString path = m_dir.filePath("kept");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(size, 'k'));
        file.close();
        // The limit of 8 MiB is far above each size, so it plays no part in the result.
        const BoundedFile::Result result = BoundedFile::read(path, 8 * 1024 * 1024);
        QVERIFY(result);
        QCOMPARE(result.bytes.size(), size);
        // The size alone would not show spare room: the capacity must match the file to the byte.
        QCOMPARE(result.bytes.capacity(), size);
    }

    void theLimitHoldsWhateverSizeTheFileClaims()
    {
        // Files of the proc file system say they are empty and are not.
        QVERIFY(BoundedFile::read("/proc/self/status", 100'000).bytes.contains("Pid:"));
        const BoundedFile::Result cut = BoundedFile::read("/proc/self/status", 100);
        QCOMPARE(*cut.refusal, Refusal::tooLarge);
        // The file reports a size of 0, so 101 comes from reading: one byte past the limit of 100
        // is enough to know that it is too large.
        QCOMPARE(cut.size, 101);
    }
};

QTEST_GUILESS_MAIN(BoundedFileTest)
#include "BoundedFileTest.moc"
