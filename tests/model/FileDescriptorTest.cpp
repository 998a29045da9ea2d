/*
 * Checks FileDescriptor::readUpTo on descriptors opened directly with open. One test writes a
 * known pattern of a given size and compares what comes back with its beginning; the other reads
 * from a folder to get a failure. The result is an optional, so an empty file gives an empty array
 * and only a failed read gives no value.
 */
#include "model/common/FileDescriptor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <limits>

class FileDescriptorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reads to the end or to the limit, whichever comes first, across the growth of its buffer.
    void readsUpToTheLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("most");
        QTest::addColumn<int>("read");
        QTest::newRow("empty") << 0 << 10 << 0;
        QTest::newRow("shorter than the limit") << 9 << 10 << 9;
        QTest::newRow("exactly the limit") << 10 << 10 << 10;
        // A longer file is cut at the limit and is not an error.
        QTest::newRow("one past the limit") << 11 << 10 << 10;
        QTest::newRow("several chunks") << 300'000 << 1'000'000 << 300'000;
        // An odd limit cannot fall on the boundary of chunks of an even size.
        QTest::newRow("cut inside a later chunk") << 300'000 << 200'001 << 200'001;
        QTest::newRow("no limit to speak of") << 70'000 << std::numeric_limits<int>::max() << 70'000;
    }
    void readsUpToTheLimit()
    {
        QFETCH(int, size);
        QFETCH(int, most);
        QFETCH(int, read);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("data"));
        QByteArray content(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i) {
            // The letters repeat every 26 bytes, so a chunk of a power of two that is lost or
            // doubled shifts the pattern and shows.
            content[i] = char('a' + i % 26);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes, which the separate descriptor below would otherwise
        // not see.
        file.close();

        const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(fd);
        const std::optional<QByteArray> bytes = fd.readUpTo(most);
        QVERIFY(bytes);
        QCOMPARE(bytes->size(), read);
        QVERIFY(*bytes == content.first(read));
    }

    void aFailedReadSaysWhy()
    {
        QTemporaryDir folder;
        // A folder can be opened for reading; it is the read that fails.
        const FileDescriptor fd(::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(fd);
        QVERIFY(!fd.readUpTo(10));
        // The caller learns the reason from errno, so nothing on the way out of readUpTo may
        // overwrite it.
        QCOMPARE(errno, EISDIR);
    }
};

QTEST_GUILESS_MAIN(FileDescriptorTest)
#include "FileDescriptorTest.moc"
