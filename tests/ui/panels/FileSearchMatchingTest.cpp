/*
 * Runs FileSearch over small temporary home folders and checks the names it finds, its message and
 * how often it announces a change. run() publishes a cleared state at once, then the walk through
 * the folders reports later from the event loop, so tests wait for isLoading() to turn false.
 * Blank text is answered straight away without a walk, and a newer run replaces an older one.
 */
#include "support/Files.h"
#include "ui/panels/sections/FileSearch.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList fileSearchNames(const FileSearch &search)
{
    QStringList names;
    for (const QUrl &url : search.results()) {
        names.append(url.fileName());
    }
    // The order of a folder walk is not fixed, so names are sorted. QString compares by code unit,
    // which puts "RESUME.txt" before "Résumé.pdf"; expected lists have to be written in that
    // order.
    names.sort();
    return names;
}

} // namespace

class FileSearchMatchingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesNamesWithoutCaseOrAccents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("plain text finds accented and upper case")
            << u"resume"_s << QStringList { u"RESUME.txt"_s, u"R\u00e9sum\u00e9.pdf"_s };
        QTest::newRow("accented text finds the plain name")
            << u"R\u00c9SUM\u00c9"_s << QStringList { u"RESUME.txt"_s, u"R\u00e9sum\u00e9.pdf"_s };
        QTest::newRow("the extension is part of the name")
            << u"me.pdf"_s << QStringList { u"R\u00e9sum\u00e9.pdf"_s };
        // The space has to match too: "Q1 report.odt" contains " report", while "report.odt" does
        // not.
        QTest::newRow("a leading space is searched as typed")
            << u" report"_s << QStringList { u"Q1 report.odt"_s };
        QTest::newRow("contents are not searched") << u"secret"_s << QStringList();
    }
    void matchesNamesWithoutCaseOrAccents()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QTemporaryDir home;
        // One file lies in a subfolder, so the rows that expect it also show that the search goes
        // below the home folder.
        QVERIFY(writeFile(home.filePath(u"Documents/R\u00e9sum\u00e9.pdf"_s), "secret"));
        QVERIFY(writeFile(home.filePath(u"RESUME.txt"_s), "secret"));
        QVERIFY(writeFile(home.filePath(u"Q1 report.odt"_s), "x"));
        QVERIFY(writeFile(home.filePath(u"report.odt"_s), "x"));
        FileSearch search(home.path());
        search.run(text);
        QTRY_VERIFY(!search.isLoading());
        QCOMPARE(fileSearchNames(search), found);
        QCOMPARE(search.message(),
                 found.isEmpty() ? u"No matching files."_s : u"Showing up to 100 results"_s);
    }

    void fewMatchesStillSayUpToHundred()
    {
        QTemporaryDir home;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(writeFile(home.filePath(u"plan %1.txt"_s.arg(i)), "x"));
        }
        FileSearch search(home.path());
        search.run(u"plan"_s);
        QTRY_VERIFY(!search.isLoading());
        QCOMPARE(search.results().size(), 3);
        // The message names the limit and not the number found, even for 3 results.
        QCOMPARE(search.message(), u"Showing up to 100 results"_s);
    }

    void blankTextTrimsOnlySpacesAndTabs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("spaces and tabs") << u" \t "_s << true;
        // Unicode space separators such as these count as blank as well, whereas line breaks do
        // not.
        QTest::newRow("no-break and ideographic spaces") << u"\u00a0\u3000"_s << true;
        QTest::newRow("a line feed is text") << u"\n"_s << false;
        // Trimming the spaces leaves the carriage return, which is then searched for like other
        // text.
        QTest::newRow("a carriage return is text") << u" \r "_s << false;
    }
    void blankTextTrimsOnlySpacesAndTabs()
    {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QTemporaryDir home;
        FileSearch search(home.path());
        search.run(text);
        // Read before the event loop runs, so the hint for blank text has to be set within run()
        // itself.
        QCOMPARE(search.message() == u"Enter a filename."_s, blank);
        QTRY_VERIFY(!search.isLoading());
        QVERIFY(search.results().isEmpty());
    }

    // A search that is overtaken or whose owner goes away publishes nothing after that.
    void abandonedSearchPublishesNothing_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("a newer search") << u"newer"_s;
        QTest::newRow("a blank search") << u"blank"_s;
        QTest::newRow("the panel goes away") << u"discard"_s;
    }
    void abandonedSearchPublishesNothing()
    {
        QFETCH(QString, then);
        QTemporaryDir home;
        for (int i = 0; i < 400; ++i) {
            // Both places of %1 are filled, giving "deep/7/old 7.txt" for 7. The 400 folders keep
            // the walk busy long enough to be overtaken.
            QVERIFY(writeFile(home.filePath(u"deep/%1/old %1.txt"_s.arg(i)), "x"));
        }
        QVERIFY(writeFile(home.filePath(u"new.txt"_s), "x"));
        auto search = std::make_unique<FileSearch>(home.path());
        QList<QStringList> published;
        // The search is also the context object, so the connection ends with it when the test
        // discards it.
        QObject::connect(search.get(), &FileSearch::changed, search.get(),
                         [&published, &search] { published.append(fileSearchNames(*search)); });
        search->run(u"old"_s);
        // The start of the search is announced within run(), with the results still empty.
        QCOMPARE(published.size(), 1);
        if (then == u"newer"_s) {
            search->run(u"new"_s);
            QTRY_VERIFY(!search->isLoading());
        } else if (then == u"blank"_s) {
            search->run(u"  "_s);
            QCOMPARE(search->message(), u"Enter a filename."_s);
        } else {
            search.reset();
        }
        // Long enough for the walk of the abandoned search to end and report.
        QTest::qWait(300);
        for (const QStringList &names : std::as_const(published)) {
            // An empty list comes from the start of a search or from blank text; a name beginning
            // with "old" would mean that the abandoned walk still published.
            QVERIFY(names.isEmpty() || names == QStringList { u"new.txt"_s });
        }
        if (then == u"newer"_s) {
            // The start of the old search, the start of the new one and its answer make three. A
            // blank search adds a single announcement to the first, and discarding adds none.
            QCOMPARE(published.size(), 3);
            QCOMPARE(published.constLast(), QStringList { u"new.txt"_s });
        } else {
            QCOMPARE(published.size(), then == u"blank"_s ? 2 : 1);
        }
    }
};

QTEST_GUILESS_MAIN(FileSearchMatchingTest)
#include "FileSearchMatchingTest.moc"
