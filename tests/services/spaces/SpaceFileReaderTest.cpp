/*
 * Hands SpaceFileReader real file system objects and checks either the bytes it returns or the
 * exact sentence of the DomainError it throws. In the refusal test a row names an object, make()
 * creates it in the temporary folder, and an empty path means that the set-up failed, not the
 * reader. The size limit is tried with sparse files on both sides of it, then with a proc file
 * whose reported size is no help.
 */
#include "services/spaces/SpaceFileReader.h"

#include "model/common/DomainError.h"
#include "support/HostileFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Space files as a user may be handed them: real files, links, devices and FIFOs in a
// temporary folder.
class SpaceFileReaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A file of `size` bytes that takes no room on disk.
    QString sparseFile(const QString &name, qint64 size) const
    {
        const QString path = m_dir.filePath(name);
        return HostileFiles::sparse(path, size) ? path : QString();
    }

    // Makes what a row names and returns the path to read.
    QString make(const QString &what)
    {
        // The row's text doubles as the file name, so rows with different texts do not collide in
        // the shared folder.
        const QString path = m_dir.filePath(what + ".halvornspace");
        if (what == "fifo") {
            return HostileFiles::make(HostileFiles::Kind::fifo, path) ? path : QString();
        }
        if (what == "zero device behind a link") {
            return HostileFiles::make(HostileFiles::Kind::linkToZeroDevice, path) ? path : QString();
        }
        if (what == "folder") {
            return HostileFiles::make(HostileFiles::Kind::folder, path) ? path : QString();
        }
        if (what == "one byte over the limit") {
            return sparseFile(what, SpaceFileReader::maximumBytes + 1);
        }
        // Nothing is created, so the path passes the set-up check and the reader is the one to
        // find the file absent.
        if (what == "missing") {
            return path;
        }
        // A plain file stands where the path needs a folder, so opening fails with "not a
        // directory" instead of "no such file"; both rows expect the same sentence.
        if (what == "below a file") {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) ? path + "/inner.halvornspace" : QString();
        }
        return {};
    }

private Q_SLOTS:
    void refusesWhatItMustNotRead_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("fifo") << "fifo"
                              << "That is not a file, so it cannot be opened as a Space.";
        QTest::newRow("device") << "zero device behind a link"
                                << "That is not a file, so it cannot be opened as a Space.";
        QTest::newRow("folder") << "folder"
                                << "That is not a file, so it cannot be opened as a Space.";
        // The one extra byte is lost in rounding to a tenth of a megabyte, so both figures read
        // the same.
        QTest::newRow("too large") << "one byte over the limit"
                                   << "That Space is 25.2 MB; the largest this opens is 25.2 MB.";
        QTest::newRow("missing") << "missing"
                                 << "That Space file is not there any more; choose it again where it is now.";
        QTest::newRow("below a file")
            << "below a file"
            << "That Space file is not there any more; choose it again where it is now.";
    }
    void refusesWhatItMustNotRead()
    {
        QFETCH(QString, what);
        QFETCH(QString, sentence);
        const QString path = make(what);
        QVERIFY(!path.isEmpty());
        try {
            SpaceFileReader::read(path);
            QFAIL("read");
        } catch (const DomainError &error) {
            QCOMPARE(error.message(), sentence);
        }
    }

    void readsARegularFile_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("throughALink");
        // The cast matters: row data must have the column's exact type, and a plain 120 would be
        // an int.
        QTest::newRow("small") << qint64(120) << false;
        QTest::newRow("empty") << qint64(0) << false;
        QTest::newRow("behind a link") << qint64(120) << true;
        QTest::newRow("exactly the limit") << SpaceFileReader::maximumBytes << false;
    }
    void readsARegularFile()
    {
        QFETCH(qint64, size);
        QFETCH(bool, throughALink);
        // Rows share this name, so a file left by the row before has to be brought to the new
        // size, as from 120 bytes to 0.
        QString path = sparseFile("good.halvornspace", size);
        QVERIFY(!path.isEmpty());
        if (size > 0) {
            // ReadWrite keeps the length, where WriteOnly alone would truncate the file. With size
            // 120 the 12-byte opening lands at 0 and the last brace at offset 119, so the file
            // stays 120 bytes long. The block closes the file, which flushes it before the read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write("{\"format\":1}");
            file.seek(size - 1);
            file.write("}");
        }
        if (throughALink) {
            const QString link = m_dir.filePath("link.halvornspace");
            QVERIFY(QFile::link(path, link));
            path = link;
        }
        const QByteArray bytes = SpaceFileReader::read(path);
        QCOMPARE(bytes.size(), size);
        if (size > 0) {
            QVERIFY(bytes.startsWith("{\"format\":1}"));
            QVERIFY(bytes.endsWith('}'));
        }
    }

    void theLimitHoldsWhateverSizeTheFileClaims()
    {
        // Files of the proc file system say they are empty and are not.
        const QByteArray all = SpaceFileReader::read("/proc/self/status");
        // More than 100 bytes must be there, or the limit of 100 below would have nothing to stop.
        QVERIFY(all.size() > 100);
        QVERIFY(all.contains("Pid:"));
        try {
            SpaceFileReader::read("/proc/self/status", 100);
            QFAIL("read past the limit");
        } catch (const DomainError &error) {
            // The file says it is empty; what was read of it is the size there is to tell.
            QCOMPARE(error.message(), "That Space is 101 bytes; the largest this opens is 100 bytes.");
        }
    }
};

// A QCoreApplication is enough here. The moc file is included because a class with Q_OBJECT is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(SpaceFileReaderTest)
#include "SpaceFileReaderTest.moc"
