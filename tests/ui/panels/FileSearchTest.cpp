/*
 * Runs FileSearch over temporary home folders and checks what it publishes through its message,
 * loading flag, results and changed signal. A run sets its loading state or its error before it
 * returns, so those are checked at once, while matches arrive later through the event loop and are
 * waited for. Every test builds its own folder and search, so nothing carries over.
 */
#include "ui/panels/sections/FileSearch.h"

#include "support/Files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class FileSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asksForNameWhenBlank()
    {
        QTemporaryDir home;
        FileSearch search(home.path());
        QCOMPARE(search.message(), QString());
        search.run(" \t ");
        QCOMPARE(search.message(), "Enter a filename.");
        QVERIFY(!search.isLoading());
        QVERIFY(search.results().isEmpty());
    }

    void showsAtMostHundredMatches()
    {
        QTemporaryDir home;
        for (int i = 0; i < 250; ++i) {
            // Padding to three digits, 7 to plan007.txt, makes name order equal number order, so
            // plan000.txt is the expected first match.
            QVERIFY(writeFile(home.filePath(QString("notes/plan%1.txt").arg(i, 3, 10, QChar('0'))), "x"));
        }
        FileSearch search(home.path());
        QSignalSpy changed(&search, &FileSearch::changed);
        search.run("plan");
        QVERIFY(search.isLoading());
        QCOMPARE(search.message(), "Searching files…");
        QTRY_VERIFY(!search.isLoading());
        QCOMPARE(search.results().size(), 100);
        QCOMPARE(search.results().constFirst(), QUrl::fromLocalFile(home.filePath("notes/plan000.txt")));
        QCOMPARE(search.message(), "Showing up to 100 results");

        search.run("nothing like this");
        QTRY_VERIFY(!search.isLoading());
        QCOMPARE(search.message(), "No matching files.");
    }

    void ignoresSupersededSearch()
    {
        QTemporaryDir home;
        for (int i = 0; i < 2000; ++i) {
            // Both markers take the same number, which gives each old file a folder of its own to
            // walk.
            QVERIFY(writeFile(home.filePath(QString("deep/%1/old%1.txt").arg(i)), "x"));
        }
        QVERIFY(writeFile(home.filePath("new.txt"), "x"));
        FileSearch search(home.path());
        QSignalSpy changed(&search, &FileSearch::changed);
        search.run("old");
        search.run("new");
        QTRY_VERIFY(!search.isLoading());
        // Gives the first search time to finish late; if it still published, the results or the
        // signal count below would show it.
        QTest::qWait(300);
        QCOMPARE(search.results(), QList<QUrl> { QUrl::fromLocalFile(home.filePath("new.txt")) });
        // Two starts and one finish: the first search never published.
        QCOMPARE(changed.count(), 3);
    }

    void reportsUnreadableHome()
    {
        QTemporaryDir home;
        FileSearch search(home.filePath("missing"));
        search.run("plan");
        QCOMPARE(search.message(), "File search is unavailable.");
        QVERIFY(!search.isLoading());
    }
};

QTEST_GUILESS_MAIN(FileSearchTest)
#include "FileSearchTest.moc"
