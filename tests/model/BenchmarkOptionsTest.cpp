/*
 * Checks how a command line becomes benchmark options. Each table row holds the arguments after
 * the program path and the options expected from them, or nothing when the benchmark was not asked
 * for. One test parses every row against a fixed working folder and compares presence first, then
 * field by field.
 */
#include "model/diagnostics/BenchmarkOptions.h"

#include <QTest>

Q_DECLARE_METATYPE(BenchmarkOptions)
Q_DECLARE_METATYPE(std::optional<BenchmarkOptions>)

namespace {

// The defaults are what parsing yields when only the main switch is given, so a row spells out
// just what its arguments change.
BenchmarkOptions with(double seconds, double warmup = 5, QString label = QStringLiteral("idle"),
                      DockLayout layout = DockLayout::fixed, std::optional<QString> output = std::nullopt)
{
    BenchmarkOptions options;
    options.seconds = seconds;
    options.warmup = warmup;
    options.label = std::move(label);
    options.layout = layout;
    options.output = std::move(output);
    return options;
}

} // namespace

class BenchmarkOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<BenchmarkOptions>>("expected");
        const std::optional<BenchmarkOptions> none;
        // The program path goes in front because `parse` receives the whole argument list, program
        // included.
        const auto row = [](const char *name, QStringList arguments, std::optional<BenchmarkOptions> expected) {
            arguments.prepend(QStringLiteral("/usr/bin/halvorn"));
            QTest::newRow(name) << arguments << expected;
        };
        row("no switch", {}, none);
        row("other benchmark switches only", { "--benchmark-label", "x", "--benchmark-warmup", "1" }, none);
        // The switch is matched as a whole word, not by its beginning.
        row("a switch that only begins so", { "--benchmarks" }, none);
        row("alone", { "--benchmark" }, with(300));
        row("90", { "--benchmark", "90" }, with(90));
        row("7200 is capped", { "--benchmark", "7200" }, with(3600));
        // 0x1p3 is 1 × 2^3, so 8 seconds: hexadecimal floating notation is accepted.
        row("hexadecimal", { "--benchmark", "0x1p3" }, with(8));
        // A value that is unusable, even for one leading blank or trailing letter, does not turn
        // the benchmark off: it falls back to 300 seconds.
        for (const char *bad : { "0", "-5", "abc", " 90", "90x", "inf", "nan", "" }) {
            row(qPrintable(QStringLiteral("seconds '%1'").arg(QLatin1String(bad))), { "--benchmark", bad },
                with(300));
        }
        // The word after the main switch is no number here, yet it still works as a switch of its
        // own.
        row("label right after", { "--benchmark", "--benchmark-label", "x" }, with(300, 5, "x"));
        row("empty label", { "--benchmark", "--benchmark-label", "" }, with(300, 5, ""));
        row("label that looks like a switch", { "--benchmark-label", "--benchmark", "--benchmark" },
            with(300, 5, "--benchmark"));
        // Zero is a valid warm-up, 120 is cut to 60, and a negative one falls back to 5 instead of
        // being raised to 0.
        row("warm-up 0", { "--benchmark", "--benchmark-warmup", "0" }, with(300, 0));
        row("warm-up 120", { "--benchmark", "--benchmark-warmup", "120" }, with(300, 60));
        row("warm-up -1", { "--benchmark", "--benchmark-warmup", "-1" }, with(300, 5));
        row("first occurrence counts", { "--benchmark", "--benchmark-warmup", "2", "--benchmark-warmup", "3" },
            with(300, 2));
        row("floating", { "--benchmark", "--benchmark-layout", "floating" },
            with(300, 5, "idle", DockLayout::floating));
        row("Floating", { "--benchmark", "--benchmark-layout", "Floating" }, with(300));
        row("label last", { "--benchmark", "10", "--benchmark-label" }, with(10));
        // A relative path is joined to the working folder and then cleaned:
        // /work/here/runs/../report.json becomes /work/here/report.json.
        row("relative output", { "--benchmark", "--benchmark-out", "runs/../report.json" },
            with(300, 5, "idle", DockLayout::fixed, QStringLiteral("/work/here/report.json")));
        row("absolute output", { "--benchmark", "--benchmark-out", "/tmp/r.json" },
            with(300, 5, "idle", DockLayout::fixed, QStringLiteral("/tmp/r.json")));
    }

    void switches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<BenchmarkOptions>, expected);
        const std::optional<BenchmarkOptions> parsed
            = BenchmarkOptions::parse(arguments, QStringLiteral("/work/here"));
        // A failed comparison leaves the test here, so `expected` is dereferenced below only when
        // it holds a value too.
        QCOMPARE(parsed.has_value(), expected.has_value());
        if (parsed) {
            QCOMPARE(parsed->seconds, expected->seconds);
            QCOMPARE(parsed->warmup, expected->warmup);
            QCOMPARE(parsed->label, expected->label);
            QCOMPARE(toString(parsed->layout), toString(expected->layout));
            QCOMPARE(parsed->output, expected->output);
        }
    }
};

QTEST_GUILESS_MAIN(BenchmarkOptionsTest)
#include "BenchmarkOptionsTest.moc"
