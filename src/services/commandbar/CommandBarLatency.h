#pragma once

#include "model/commandbar/CommandUsage.h"
#include "services/commandbar/CommandSources.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>
#include <vector>

// The unattended measure of the command bar's keystroke: how long gathering the candidates of
// every source and ranking them takes, for a fixed set of queries, against one frame at 60 Hz.
// Reads and writes no file.
namespace CommandBarLatency {

inline constexpr double budgetMilliseconds = 16;
inline constexpr qint64 defaultIterations = 200;
// Apps that get one use in the seeded usage, and how far back the use may lie.
inline constexpr qsizetype seededApps = 40;
inline constexpr qint64 seededSpanSeconds = 7 * 86400;
inline constexpr int clipboardEntryCount = 30;

// The queries measured, in order: single letters, names and prefixes, abbreviations,
// calculations, symbol words and a query that matches nothing.
const QStringList &queries();

// The count after the first "--command-bar-latency": an optional sign and ASCII digits within
// 64 bits, a negative count measuring nothing (0); 200 when it is missing or anything else.
qint64 iterations(const QStringList &arguments);

// `count` text entries, "clipboard entry number <position> with some text in it", newest first.
QList<ClipboardEntry> clipboardEntries(int count, const QDateTime &now);

// One use of each of the first seededApps apps, at random moments of the week before now.
CommandUsage seededUsage(const QList<CommandSources::App> &apps, const QDateTime &now,
                         QRandomGenerator &random);

struct Measurement
{
    // Every keystroke's time in milliseconds, ascending.
    std::vector<double> samples;
    // The number of results of each query, by its position in queries(); 0 when not measured.
    QList<qsizetype> resultCounts;
};

// Gathers and ranks each query `iterations` times, as the bar does on a keystroke.
Measurement measure(const CommandSources::Corpus &corpus, const CommandUsage &usage, const QDateTime &now,
                    qint64 iterations);

// The sample at position min(count − 1, ⌊p × count⌋) of the sorted samples; 0 when there are none.
double percentile(const std::vector<double> &sorted, double p);

// Prints the percentiles, the result count of each query and the verdict, and returns the exit
// status: 1 when the 99th percentile is over budget.
int report(const Measurement &measurement, QTextStream &out);

// Measures the apps with the catalog, the symbols and clipboardEntryCount clipboard entries,
// prints the report and returns the exit status: 1 when the 99th percentile is over budget.
int run(const QList<CommandSources::App> &apps, qint64 iterations, QTextStream &out);

} // namespace CommandBarLatency
