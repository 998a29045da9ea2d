/*
 * Times the gathering and ranking of results for a fixed list of queries and turns the times into
 * a printed report and an exit status. run builds one corpus and one seeded usage, measure replays
 * each query against them, and report reads the sorted samples. A single instant dates the seeded
 * data and is passed to the ranking, so ages do not drift during a long run. Counts are matched to
 * queries by position alone, so measure and report both depend on the order of queries().
 */
#include "services/commandbar/CommandBarLatency.h"

#include "model/catalog/Catalog.h"
#include "model/commandbar/CommandRanking.h"
#include "model/commandbar/SymbolTable.h"
#include "model/common/LocaleFreeNumber.h"

#include <QUuid>
#include <algorithm>
#include <chrono>
#include <limits>

namespace CommandBarLatency {

namespace {

// A decimal integer as the command line gives it: an optional sign, then ASCII digits only.
std::optional<qint64> decimalInteger(const QString &text)
{
    // The characters are checked here because toLongLong also accepts surrounding white space.
    // Only one sign is taken off, so "+-5" and a lone "-" fail the check below.
    const QStringView digits
        = text.startsWith(u'+') || text.startsWith(u'-') ? QStringView(text).mid(1) : text;
    if (digits.isEmpty()
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    bool ok = false;
    // Parsed with its sign, so the lowest 64-bit value still fits. A number out of range, such as
    // 9223372036854775808, clears ok and gives nothing.
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

const QStringList &queries()
{
    static const QStringList list {
        QStringLiteral("m"),      QStringLiteral("s"),           QStringLiteral("a"),
        QStringLiteral("mail"),   QStringLiteral("calendar"),    QStringLiteral("safari"),
        QStringLiteral("vsc"),    QStringLiteral("actmon"),      QStringLiteral("sysp"),
        QStringLiteral("2+2"),    QStringLiteral("1234*5678/3"), QStringLiteral("50%+10"),
        QStringLiteral("arrow"),  QStringLiteral("heart"),       QStringLiteral("thumbs"),
        QStringLiteral("qqqqzz"), QStringLiteral("report"),      QStringLiteral("scr"),
    };
    return list;
}

qint64 iterations(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--command-bar-latency"));
    if (at < 0 || at + 1 >= arguments.size()) {
        return defaultIterations;
    }
    const std::optional<qint64> count = decimalInteger(arguments.at(at + 1));
    if (!count) {
        return defaultIterations;
    }
    // With "-5" the result is 0: measure then takes no samples, and report prints zeros and
    // returns 0.
    return std::max<qint64>(*count, 0);
}

QList<ClipboardEntry> clipboardEntries(int count, const QDateTime &now)
{
    QList<ClipboardEntry> entries;
    entries.reserve(count);
    for (int position = 0; position < count; ++position) {
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.kind = ClipboardEntry::Kind::text;
        entry.value = QStringLiteral("clipboard entry number %1 with some text in it").arg(position);
        entry.added = now;
        entries.append(entry);
    }
    return entries;
}

CommandUsage seededUsage(const QList<CommandSources::App> &apps, const QDateTime &now,
                         QRandomGenerator &random)
{
    CommandUsage usage;
    // Keeps apps.at(i) in range when fewer than seededApps apps are installed.
    const qsizetype used = std::min(apps.size(), seededApps);
    for (qsizetype i = 0; i < used; ++i) {
        // The upper limit of bounded is exclusive; the added 1 lets the draw reach the full span,
        // so it lies between 0 and 604800 seconds.
        const qint64 secondsAgo = qint64(random.bounded(quint64(seededSpanSeconds) + 1));
        usage.record(QStringLiteral("app:") + apps.at(i).path, now.addSecs(-secondsAgo));
    }
    return usage;
}

Measurement measure(const CommandSources::Corpus &corpus, const CommandUsage &usage, const QDateTime &now,
                    qint64 iterations)
{
    Measurement measurement;
    const QStringList &list = queries();
    measurement.resultCounts.fill(0, list.size());
    // Reserved up to a bound: a count from the command line may be any 64-bit number.
    const qint64 expected = std::min<qint64>(iterations, 1'000'000) * list.size();
    // A negative count must not reach the cast, which would turn it into a huge size. The default
    // 200 iterations of 18 queries reserve 3600 places; beyond the bound the vector grows as
    // samples arrive.
    measurement.samples.reserve(std::size_t(std::max<qint64>(expected, 0)));
    for (qsizetype q = 0; q < list.size(); ++q) {
        const QString &query = list.at(q);
        for (qint64 i = 0; i < iterations; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const QList<CommandItem> results = CommandRanking::rank(
                CommandSources::candidates(query, corpus), query, usage, now, CommandRanking::shownResults);
            // Taken before the bookkeeping, so neither storing the sample nor freeing the results
            // is timed.
            const auto end = std::chrono::steady_clock::now();
            measurement.samples.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            // Each iteration overwrites the count, so the last one's stays.
            measurement.resultCounts[q] = results.size();
        }
    }
    // percentile expects ascending samples, and report takes the last one as the maximum.
    std::sort(measurement.samples.begin(), measurement.samples.end());
    return measurement;
}

double percentile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty()) {
        return 0;
    }
    // Ten samples and p = 0.95 give 9.5, cut to position 9. With p = 1 the position would be 10,
    // one past the end, hence the clamp below.
    const std::size_t position = std::size_t(p * double(sorted.size()));
    return sorted[std::min(sorted.size() - 1, position)];
}

int run(const QList<CommandSources::App> &apps, qint64 iterations, QTextStream &out)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CommandSources::Corpus corpus;
    corpus.apps = apps;
    corpus.widgets = Catalog::items();
    corpus.clipboard = clipboardEntries(clipboardEntryCount, now);
    const CommandUsage usage = seededUsage(apps, now, *QRandomGenerator::system());

    out << "candidates: " << apps.size() << " applications, " << corpus.widgets.size() << " widgets, "
        << SymbolTable::entries().size() << " symbols, " << corpus.clipboard->size()
        << " clipboard entries\n";
    out << "iterations: " << iterations << " per query, " << queries().size() << " queries\n";
    // Shows the header before the measuring starts, which may take long.
    out.flush();

    return report(measure(corpus, usage, now, iterations), out);
}

int report(const Measurement &measurement, QTextStream &out)
{
    const std::vector<double> &samples = measurement.samples;
    // As printf writes "%.3f" in the C locale: a half goes to the even digit and the point stays
    // a point, whatever the user's locale.
    const auto milliseconds = [](double value) { return formatFixedDecimals(value, 3); };
    out << "\nkeystroke to first result, milliseconds\n";
    out << "  p50  " << milliseconds(percentile(samples, 0.5)) << '\n';
    out << "  p95  " << milliseconds(percentile(samples, 0.95)) << '\n';
    out << "  p99  " << milliseconds(percentile(samples, 0.99)) << '\n';
    out << "  max  " << milliseconds(samples.empty() ? 0.0 : samples.back()) << '\n';
    out << "\nresults per query\n";
    for (qsizetype q = 0; q < queries().size(); ++q) {
        out << "  " << queries().at(q) << ": " << measurement.resultCounts.value(q) << '\n';
    }
    const double p99 = percentile(samples, 0.99);
    // Compares the unrounded time: exactly 16 passes, while 16.0004 prints as 16.000 and is still
    // over.
    const bool over = p99 > budgetMilliseconds;
    out << '\n'
        << QStringLiteral("budget ") << formatFixedDecimals(budgetMilliseconds, 0)
        << QStringLiteral(" ms (one frame at 60Hz) — p99 ") << milliseconds(p99) << QStringLiteral(" ms — ")
        << (over ? "OVER" : "ok") << '\n';
    out.flush();
    return over ? 1 : 0;
}

} // namespace CommandBarLatency
