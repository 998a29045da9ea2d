/*
 * Builds small home folders on disk and checks which paths FileNameSearch::find returns and in
 * what order. The search covers names of files and folders, takes the text literally apart from
 * case and accents, and stops at a number of results or when a flag is set. One test builds a very
 * large home to show that the number of entries visited does not end the search. The last test
 * covers isBlank, which judges the text alone.
 */
#include "model/tools/FileNameSearch.h"

#include "support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

class FileNameSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsNamesIgnoringCaseAndAccents()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath("Documents/Résumé 2026.pdf"), "x"));
        QVERIFY(writeFile(home.filePath("RESUME.txt"), "x"));
        // The name matches, but its folder is hidden; the next file is hidden itself.
        QVERIFY(writeFile(home.filePath(".config/resume.conf"), "x"));
        QVERIFY(writeFile(home.filePath(".resume"), "x"));
        // Only the folder's name matches, so the folder is found and the file in it is not.
        QVERIFY(writeFile(home.filePath("Projects/resume-builder/readme"), "x"));
        QVERIFY(writeFile(home.filePath("other.txt"), "x"));

        const QStringList found = FileNameSearch::find(home.path(), "resume");
        // Nearest first; a matching folder counts; hidden entries are never looked into.
        QCOMPARE(found,
                 (QStringList { home.filePath("RESUME.txt"), home.filePath("Documents/Résumé 2026.pdf"),
                                home.filePath("Projects/resume-builder") }));
    }

    void takesTextUntrimmed()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath("my report.txt"), "x"));
        QVERIFY(writeFile(home.filePath("report.txt"), "x"));
        // The leading space is part of the text, so a name that merely starts with "report" does
        // not match.
        QCOMPARE(FileNameSearch::find(home.path(), " report"),
                 QStringList { home.filePath("my report.txt") });
    }

    void staysWithinLimits()
    {
        QTemporaryDir home;
        for (int i = 0; i < 250; ++i) {
            // Padded to three digits, so that sorting by text is also sorting by number and
            // match000.txt comes first.
            QVERIFY(writeFile(home.filePath(QString("match%1.txt").arg(i, 3, 10, QChar('0'))), "x"));
        }
        const QStringList found = FileNameSearch::find(home.path(), "match");
        QCOMPARE(found.size(), 100);
        QCOMPARE(found.constFirst(), home.filePath("match000.txt"));
        QCOMPARE(FileNameSearch::find(home.path(), "match", 10).size(), 10);
        const std::atomic<bool> cancelled { true };
        // The limit is spelled out only to reach the flag after it. A cancelled search returns
        // nothing although there are names to find.
        QCOMPARE(FileNameSearch::find(home.path(), "match", 100, &cancelled), QStringList());
    }

    // A home with more entries than anyone would look through is still searched to its end: the
    // one match sorts after a quarter of a million other names.
    void searchesAHugeHomeToItsEnd()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath("Projects/target.txt"), "x"));
        // Links to a few files rather than a file each, which a disk makes far more slowly;
        // no file takes more links than ext4 allows one.
        const QByteArray folder = QFile::encodeName(home.path());
        QByteArray base;
        for (int i = 0; i < 250'001; ++i) {
            // A new base file at 0, 50,000 and so on up to 250,000 makes six, b0 to b5. Each of
            // the first five has 50,000 links besides its own name, and b5 has one.
            if (i % 50'000 == 0) {
                base = folder + "/b" + QByteArray::number(i / 50'000);
                QVERIFY(writeFile(QFile::decodeName(base), "x"));
            }
            const QByteArray name = folder + "/f" + QByteArray::number(i).rightJustified(6, '0');
            // Stops at the first link that cannot be made and names it.
            QVERIFY2(::link(base.constData(), name.constData()) == 0, name.constData());
        }
        QCOMPARE(FileNameSearch::find(home.path(), "target"),
                 QStringList { home.filePath("Projects/target.txt") });
    }

    void tellsBlankText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("spaces and tabs") << " \t " << true;
        QTest::newRow("no-break space") << QString("\u00a0") << true;
        // Narrower than QString::trimmed, which would strip the line feed and leave nothing.
        QTest::newRow("line feed") << "\n" << false;
        QTest::newRow("word") << " a " << false;
    }
    void tellsBlankText()
    {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QCOMPARE(FileNameSearch::isBlank(text), blank);
    }
};

QTEST_GUILESS_MAIN(FileNameSearchTest)
#include "FileNameSearchTest.moc"
