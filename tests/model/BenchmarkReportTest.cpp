/*
 * Checks the JSON text written from a set of benchmark measurements. The tests fill in
 * measurements by hand, turn them into a report and read it back, mostly as a parsed object and
 * once as raw text where the order of keys matters. They pin the fixed set of keys, the rounding,
 * the figures derived from time and memory samples, and the cases with no time, no samples or a
 * value that JSON cannot hold.
 */
#include "model/diagnostics/BenchmarkReport.h"

#include "model/diagnostics/ProbeCounters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr double mebibyte = 1048576;

// Gives an empty object when the text is no JSON object. Lookups in it then yield defaults such as
// 0, so a test that expects 0 has to ask for another default or check the number of members as
// well.
QJsonObject parsed(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "not a JSON object:" << json;
    }
    return document.object();
}

// The members of the outermost object, in the order they were written.
QStringList writtenKeys(const QByteArray &json)
{
    QStringList keys;
    // Two blanks of indentation mark the outermost members, as nested ones sit deeper. The pattern
    // also expects a blank before the colon, so a change of layout in the writer empties this
    // list.
    const QRegularExpression member(QStringLiteral("^  \"(\\w+)\" :"), QRegularExpression::MultilineOption);
    for (auto it = member.globalMatch(QString::fromUtf8(json)); it.hasNext();) {
        keys.append(it.next().captured(1));
    }
    return keys;
}

} // namespace

class BenchmarkReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsEveryKeyInOrder()
    {
        BenchmarkMeasurements measured;
        measured.seconds = 10;
        measured.label = QStringLiteral("idle");
        // Given only some probes and monitor figures, the report still names them all.
        measured.probes = { { QStringLiteral("heartbeat"), 10 } };
        measured.mainThread = { { QStringLiteral("samples"), 200 } };
        const QByteArray json = BenchmarkReport::json(measured);

        // The order is taken from the text because QJsonObject sorts its keys and would hide the
        // order in which they were written.
        QCOMPARE(writtenKeys(json),
                 QStringList({ "accessibilityGranted", "bundled", "cpuPercentOfOneCore", "cpuSeconds",
                               "footprintMeanMiB", "footprintPeakMiB", "label", "mainThread", "probes",
                               "probesPerSecond", "rssCurrentMiB", "rssLifetimePeakMiB", "rssSteadyMeanMiB",
                               "rssSteadyPeakMiB", "scenario", "seconds", "version", "warmupSeconds" }));
        QVERIFY(!json.endsWith('\n'));
        const QJsonObject report = parsed(json);
        // One probe was measured, yet all of them must be listed. The count matters because a
        // missing probe would also read as 0 below.
        QCOMPARE(report.value("probes").toObject().size(), probeCount);
        QCOMPARE(report.value("probesPerSecond").toObject().size(), probeCount);
        QCOMPARE(report.value("mainThread").toObject().keys(),
                 QStringList({ "framesMissed", "maxStallMs", "medianMs", "p95Ms", "p99Ms", "samples" }));
        QCOMPARE(report.value("probes").toObject().value("heartbeat").toInteger(), 10);
        QCOMPARE(report.value("probes").toObject().value("networkRequest").toInteger(), 0);
        // 10 heartbeats in 10 seconds make 1 per second.
        QCOMPARE(report.value("probesPerSecond").toObject().value("heartbeat").toDouble(), 1.0);
        QCOMPARE(report.value("mainThread").toObject().value("samples").toDouble(), 200.0);
        QCOMPARE(report.value("scenario").toString(),
                 "Seven starter widgets, dock visible, no input, no permissions or connections");
        QCOMPARE(report.value("label").toString(), "idle");
    }

    // The halves are exact in binary, so they are true ties: 0.125 × 100 is 12.5 and must become
    // 13, where rounding to even would give 12. The negative rows mirror this, which tells
    // rounding away from zero from rounding up.
    void roundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("half up at 2") << 0.125 << 2 << 0.13;
        QTest::newRow("half down at 2") << -0.125 << 2 << -0.13;
        QTest::newRow("half up at 3") << 2.0625 << 3 << 2.063;
        QTest::newRow("half down at 3") << -2.0625 << 3 << -2.063;
        QTest::newRow("below half") << 0.124 << 2 << 0.12;
        QTest::newRow("whole") << 7.0 << 3 << 7.0;
    }

    void roundsHalvesAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(BenchmarkReport::rounded(value, decimals), expected);
    }

    // Every figure of the report is rounded: rates and sizes to 2 places, times to 3.
    void roundsEveryFigure()
    {
        // The inputs are multiples of 1/16, exact in binary, and many fall on a tie at the last
        // place kept: 32.0625 seconds becomes 32.063, and 1.125 MiB becomes 1.13.
        BenchmarkMeasurements measured;
        measured.seconds = 32.0625;
        measured.cpuSeconds = 1.0625;
        measured.warmupSeconds = 0.0625;
        measured.probes = { { QStringLiteral("dockBody"), 4 } };
        measured.mainThread
            = { { QStringLiteral("p99Ms"), 16.6875 }, { QStringLiteral("maxStallMs"), 0.0625 } };
        measured.residentNow = 1.125 * mebibyte;
        measured.residentLifetimePeak = 2.375 * mebibyte;
        // The resident size comes first and the footprint second, both in bytes. With a single
        // sample, mean and peak are the same.
        measured.memory.add(1.125 * mebibyte, 3.375 * mebibyte);
        const QJsonObject report = parsed(BenchmarkReport::json(measured));

        QCOMPARE(report.value("seconds").toDouble(), 32.063);
        QCOMPARE(report.value("cpuSeconds").toDouble(), 1.063);
        // 1.0625 / 32.0625 × 100 is 3.3138, shown as 3.31.
        QCOMPARE(report.value("cpuPercentOfOneCore").toDouble(), 3.31);
        // 4 / 32.0625 is 0.1248, shown as 0.12.
        QCOMPARE(report.value("probesPerSecond").toObject().value("dockBody").toDouble(), 0.12);
        QCOMPARE(report.value("mainThread").toObject().value("p99Ms").toDouble(), 16.688);
        QCOMPARE(report.value("mainThread").toObject().value("maxStallMs").toDouble(), 0.063);
        QCOMPARE(report.value("rssCurrentMiB").toDouble(), 1.13);
        QCOMPARE(report.value("rssLifetimePeakMiB").toDouble(), 2.38);
        QCOMPARE(report.value("rssSteadyMeanMiB").toDouble(), 1.13);
        QCOMPARE(report.value("footprintPeakMiB").toDouble(), 3.38);
        // The warm-up as it was asked for.
        QCOMPARE(report.value("warmupSeconds").toDouble(), 0.0625);
    }

    // Without a measured duration the rates must come out as 0 rather than as a division by zero,
    // while the plain counts and the processor time are still reported.
    void noTimeGivesNoRates()
    {
        BenchmarkMeasurements measured;
        measured.cpuSeconds = 0.5;
        measured.probes = { { QStringLiteral("heartbeat"), 3 }, { QStringLiteral("iconLoad"), 7 } };
        const QJsonObject report = parsed(BenchmarkReport::json(measured));

        QCOMPARE(report.value("cpuPercentOfOneCore").toDouble(), 0.0);
        QCOMPARE(report.value("cpuSeconds").toDouble(), 0.5);
        const QJsonObject rates = report.value("probesPerSecond").toObject();
        QCOMPARE(rates.size(), probeCount);
        for (const QJsonValue &rate : rates) {
            QCOMPARE(rate.toDouble(-1), 0.0);
        }
        QCOMPARE(report.value("probes").toObject().value("iconLoad").toInteger(), 7);
    }

    void memoryMeansAndPeaks()
    {
        // With no samples at all the means are 0, not the result of 0 / 0. The default of -1 below
        // tells a written 0 from an absent key.
        BenchmarkMeasurements none;
        none.seconds = 4;
        const QJsonObject empty = parsed(BenchmarkReport::json(none));
        QCOMPARE(empty.value("rssSteadyMeanMiB").toDouble(-1), 0.0);
        QCOMPARE(empty.value("footprintMeanMiB").toDouble(-1), 0.0);

        BenchmarkMeasurements measured;
        measured.seconds = 4;
        // The two peaks come from different samples: the resident size is highest in the second,
        // the footprint in the first.
        measured.memory.add(10 * mebibyte, 6 * mebibyte);
        measured.memory.add(30 * mebibyte, 2 * mebibyte);
        // A failed reading counts as nothing: it lowers the means and leaves the peaks.
        measured.memory.add(0, 0);
        const QJsonObject report = parsed(BenchmarkReport::json(measured));
        QCOMPARE(report.value("rssSteadyPeakMiB").toDouble(), 30.0);
        // (10 + 30 + 0) / 3 is 13.33, and for the footprint (6 + 2 + 0) / 3 is 2.67: the failed
        // reading is part of the divisor.
        QCOMPARE(report.value("rssSteadyMeanMiB").toDouble(), 13.33);
        QCOMPARE(report.value("footprintPeakMiB").toDouble(), 6.0);
        QCOMPARE(report.value("footprintMeanMiB").toDouble(), 2.67);
    }

    // The version reads as the short version followed by the build number in parentheses. Each
    // half has its own fallback, "dev" and "0", so a build number that is absent does not discard
    // a known version.
    void version_data()
    {
        QTest::addColumn<BuildInfo>("build");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no build information") << BuildInfo() << "dev (0)";
        QTest::newRow("both") << BuildInfo { { "CFBundleShortVersionString", "1.4" },
                                             { "CFBundleVersion", "212" } }
                              << "1.4 (212)";
        QTest::newRow("no build number")
            << BuildInfo { { "CFBundleShortVersionString", "1.4" } } << "1.4 (0)";
        // Values that are numbers instead of text are not converted: they count as absent.
        QTest::newRow("not text") << BuildInfo { { "CFBundleShortVersionString", 14 },
                                                 { "CFBundleVersion", 212 } }
                                  << "dev (0)";
    }

    void version()
    {
        QFETCH(BuildInfo, build);
        QFETCH(QString, expected);
        BenchmarkMeasurements measured;
        measured.build = build;
        QCOMPARE(parsed(BenchmarkReport::json(measured)).value("version").toString(), expected);
    }

    // JSON has no way to write a value that is not a number, so one such figure makes the whole
    // report empty instead of leaving a hole in it.
    void notANumberGivesNoReport()
    {
        BenchmarkMeasurements measured;
        measured.seconds = 1;
        measured.mainThread = { { QStringLiteral("medianMs"), qQNaN() } };
        QVERIFY(BenchmarkReport::json(measured).isEmpty());
    }
};

QTEST_GUILESS_MAIN(BenchmarkReportTest)
#include "BenchmarkReportTest.moc"
