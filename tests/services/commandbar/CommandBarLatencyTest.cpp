/*
 * Checks the figures behind the command bar's latency run: the repeat count read from the
 * arguments, the percentile picked from the samples, the generated usage and clipboard data, the
 * measuring itself and the printed report. The first tests take the helpers one at a time; later
 * ones put generated clipboard entries through a measurement and compare the report's text and
 * exit status. Where time or chance plays a part, a fixed moment and a fixed seed are passed in,
 * so the inputs are the same on each run. Measured durations are never compared with a limit: the
 * report tests use no samples or a given one.
 */
#include "services/commandbar/CommandBarLatency.h"

#include <QTest>

using namespace Qt::StringLiterals;

class CommandBarLatencyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its rows by name: the _data slot runs first and fills the table,
    // then its namesake runs once per row. Rename both together.
    void readsTheCount_data();
    void readsTheCount();
    void takesPercentiles();
    void seedsTheFirstFortyApps();
    void measuresEveryQuery();
    void reportsNothingMeasured();
    void reportsTheFigures_data();
    void reportsTheFigures();
};

void CommandBarLatencyTest::readsTheCount_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qint64>("count");

    QTest::newRow("no count") << QStringList { u"--command-bar-latency"_s } << qint64(200);
    QTest::newRow("a count") << QStringList { u"--command-bar-latency"_s, u"12"_s } << qint64(12);
    QTest::newRow("plus sign") << QStringList { u"--command-bar-latency"_s, u"+5"_s } << qint64(5);
    QTest::newRow("negative measures nothing")
        << QStringList { u"--command-bar-latency"_s, u"-3"_s } << qint64(0);
    QTest::newRow("a word") << QStringList { u"--command-bar-latency"_s, u"x"_s } << qint64(200);
    QTest::newRow("empty") << QStringList { u"--command-bar-latency"_s, QString() } << qint64(200);
    QTest::newRow("a fraction") << QStringList { u"--command-bar-latency"_s, u"1.5"_s } << qint64(200);
    // Stricter than strtoll, which skips leading blanks: here the blank makes the argument no
    // number, so the default of 200 applies.
    QTest::newRow("blank before") << QStringList { u"--command-bar-latency"_s, u" 5"_s } << qint64(200);
    QTest::newRow("sign alone") << QStringList { u"--command-bar-latency"_s, u"+"_s } << qint64(200);
    // This is 2^63, one more than a qint64 can hold. It must fall back to the default, not wrap to
    // a negative number or stop at the largest.
    QTest::newRow("past 64 bits") << QStringList { u"--command-bar-latency"_s, u"9223372036854775808"_s }
                                  << qint64(200);
    // U+0665 is the Arabic-Indic digit five. It counts as a word, not as 5.
    QTest::newRow("other digits") << QStringList { u"--command-bar-latency"_s, u"\u0665"_s } << qint64(200);
    // The switch is searched for, not expected at a fixed place, and the argument right after its
    // first occurrence decides: 3, not 9.
    QTest::newRow("the first switch counts") << QStringList { u"halvorn"_s, u"--command-bar-latency"_s,
                                                              u"3"_s, u"--command-bar-latency"_s, u"9"_s }
                                             << qint64(3);
}

void CommandBarLatencyTest::readsTheCount()
{
    QFETCH(QStringList, arguments);
    QFETCH(qint64, count);
    QCOMPARE(CommandBarLatency::iterations(arguments), count);
}

void CommandBarLatencyTest::takesPercentiles()
{
    QCOMPARE(CommandBarLatency::percentile({}, 0.99), 0.0);
    std::vector<double> samples;
    // Each sample equals its own index, so an expected value below also names the position picked.
    for (int i = 0; i < 18; ++i) {
        samples.push_back(i);
    }
    // ⌊0.99 × 18⌋ is 17: the largest of 18.
    QCOMPARE(CommandBarLatency::percentile(samples, 0.99), 17.0);
    // ⌊0.5 × 18⌋ is 9, the upper of the two middle samples; they are not averaged to 8.5.
    QCOMPARE(CommandBarLatency::percentile(samples, 0.5), 9.0);
    QCOMPARE(CommandBarLatency::percentile({ 1.0 }, 0.95), 1.0);
}

void CommandBarLatencyTest::seedsTheFirstFortyApps()
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    QList<CommandSources::App> apps;
    // Five more than the cap of 40, so index 39 is the last app with a record and 40 the first
    // without.
    for (int i = 0; i < 45; ++i) {
        apps.append({ u"/apps/%1.desktop"_s.arg(i), u"App %1"_s.arg(i) });
    }
    QRandomGenerator random(7);
    const CommandUsage usage = CommandBarLatency::seededUsage(apps, now, random);
    QCOMPARE(usage.records.size(), 40);
    QVERIFY(usage.records.contains(u"app:/apps/39.desktop"_s));
    QVERIFY(!usage.records.contains(u"app:/apps/40.desktop"_s));
    // The times are drawn at random, so only their bounds are checked: from seven days (604,800
    // seconds) before now up to now itself.
    for (const CommandUsage::Record &record : usage.records) {
        QCOMPARE(record.count, 1);
        QVERIFY(record.last <= CommandUsage::seconds(now));
        QVERIFY(record.last >= CommandUsage::seconds(now) - 7 * 86400);
    }
    // With fewer apps than the cap, each one gets a record.
    QCOMPARE(CommandBarLatency::seededUsage(apps.mid(0, 3), now, random).records.size(), 3);

    const QList<ClipboardEntry> entries = CommandBarLatency::clipboardEntries(30, now);
    QCOMPARE(entries.size(), 30);
    QCOMPARE(entries.constFirst().value, u"clipboard entry number 0 with some text in it"_s);
    QCOMPARE(entries.constLast().value, u"clipboard entry number 29 with some text in it"_s);
    QVERIFY(entries.at(0).id != entries.at(1).id);
}

void CommandBarLatencyTest::measuresEveryQuery()
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    CommandSources::Corpus corpus;
    corpus.apps = { { u"/apps/mail.desktop"_s, u"Mail"_s }, { u"/apps/maps.desktop"_s, u"Maps"_s } };
    corpus.clipboard = CommandBarLatency::clipboardEntries(30, now);
    const CommandBarLatency::Measurement measurement = CommandBarLatency::measure(corpus, {}, now, 2);
    // 18 queries, each run twice, give 36 samples.
    QCOMPARE(measurement.samples.size(), std::size_t(36));
    QVERIFY(std::is_sorted(measurement.samples.begin(), measurement.samples.end()));
    const QStringList &queries = CommandBarLatency::queries();
    QCOMPARE(queries.size(), 18);
    // Counts stand in the same order as queries(). The query asked for must be in that list, since
    // indexOf gives -1 for a stranger.
    const auto count
        = [&](const QString &query) { return measurement.resultCounts.at(queries.indexOf(query)); };
    // The calculation and the web search.
    QCOMPARE(count(u"2+2"_s), 2);
    // Only the web search matches nothing.
    QCOMPARE(count(u"qqqqzz"_s), 1);
    // Mail, Maps, the 30 clipboard entries ("number") and the search, cut at 12.
    QCOMPARE(count(u"m"_s), 12);
}

void CommandBarLatencyTest::reportsNothingMeasured()
{
    QString text;
    QTextStream out(&text);
    // Zero iterations must still give a full report and status 0: with no samples each percentile
    // is 0.000, which is within the budget.
    QCOMPARE(CommandBarLatency::run({}, 0, out), 0);
    // The whole text is compared, so adding or removing a widget or symbol means changing 163 or
    // 78 here.
    QStringList expected { u"candidates: 0 applications, 163 widgets, 78 symbols, 30 clipboard entries"_s,
                           u"iterations: 0 per query, 18 queries"_s,
                           QString(),
                           u"keystroke to first result, milliseconds"_s,
                           u"  p50  0.000"_s,
                           u"  p95  0.000"_s,
                           u"  p99  0.000"_s,
                           u"  max  0.000"_s,
                           QString(),
                           u"results per query"_s };
    for (const QString &query : CommandBarLatency::queries()) {
        expected.append(u"  "_s + query + u": 0"_s);
    }
    // The last empty string stands for the newline that ends the report: split leaves an empty
    // piece after it.
    expected << QString() << u"budget 16 ms (one frame at 60Hz) — p99 0.000 ms — ok"_s << QString();
    QCOMPARE(text.split(u'\n'), expected);
}

void CommandBarLatencyTest::reportsTheFigures_data()
{
    QTest::addColumn<double>("sample");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<int>("status");

    // Written as printf writes "%.3f": an exact half goes to the even digit.
    QTest::newRow("a half goes to the even digit") << 0.0625 << u"0.062"_s << u"ok"_s << 0;
    // The limit itself is allowed; only a p99 above 16 gives OVER and status 1.
    QTest::newRow("exactly the budget passes") << 16.0 << u"16.000"_s << u"ok"_s << 0;
    QTest::newRow("over the budget by a half") << 16.0625 << u"16.062"_s << u"OVER"_s << 1;
}

void CommandBarLatencyTest::reportsTheFigures()
{
    QFETCH(double, sample);
    QFETCH(QString, shown);
    QFETCH(QString, verdict);
    QFETCH(int, status);
    QString text;
    QTextStream out(&text);
    // A single sample is p50, p95, p99 and max at once, so one expected figure serves all four
    // lines.
    QCOMPARE(CommandBarLatency::report({ { sample }, {} }, out), status);
    const QStringList lines = text.split(u'\n');
    for (const QString &name : { u"p50"_s, u"p95"_s, u"p99"_s, u"max"_s }) {
        QVERIFY2(lines.contains(u"  "_s + name + u"  "_s + shown), qPrintable(text));
    }
    // The verdict is second from the end, before the empty piece left by the closing newline.
    QCOMPARE(lines.at(lines.size() - 2),
             u"budget 16 ms (one frame at 60Hz) — p99 "_s + shown + u" ms — "_s + verdict);
}

// No application object is created, so code tested here can't rely on an event loop.
QTEST_APPLESS_MAIN(CommandBarLatencyTest)
#include "CommandBarLatencyTest.moc"
