// Times the command bar's keystroke: gathering the candidates of every source and ranking them,
// for each of the latency mode's 18 queries, over 2,000 applications, the catalog and 500
// clipboard entries, with 40 apps carrying a use. Goal: a 99th percentile of at most 2 ms on an
// 8-core machine (the bar's budget is one frame, 16 ms).
// Run: build/benchmarks/command_bar_benchmark

#include "model/catalog/Catalog.h"
#include "model/commandbar/CommandRanking.h"
#include "services/commandbar/CommandBarLatency.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int appCount = 2000;
constexpr int clipboardCount = 500;

// Names as an application folder holds them: a word, often a second one, sometimes a version.
QList<CommandSources::App> testApps()
{
    static const QStringList first {
        u"Alpine"_s, u"Atlas"_s,   u"Beacon"_s, u"Cedar"_s,    u"Comet"_s,    u"Delta"_s,   u"Ember"_s,
        u"Fable"_s,  u"Falcon"_s,  u"Garnet"_s, u"Harbor"_s,   u"Iris"_s,     u"Juniper"_s, u"Kestrel"_s,
        u"Lumen"_s,  u"Maple"_s,   u"Meadow"_s, u"Nimbus"_s,   u"Onyx"_s,     u"Orbit"_s,   u"Pebble"_s,
        u"Quartz"_s, u"Raven"_s,   u"Sable"_s,  u"Summit"_s,   u"Tidal"_s,    u"Umber"_s,   u"Vertex"_s,
        u"Willow"_s, u"Zephyr"_s,  u"Photo"_s,  u"Sound"_s,    u"Text"_s,     u"System"_s,  u"Screen"_s,
        u"Disk"_s,   u"Network"_s, u"Mail"_s,   u"Calendar"_s, u"Terminal"_s,
    };
    static const QStringList second {
        u"Notes"_s,     u"Studio"_s, u"Editor"_s,  u"Viewer"_s,  u"Player"_s,      u"Monitor"_s,
        u"Manager"_s,   u"Reader"_s, u"Writer"_s,  u"Browser"_s, u"Recorder"_s,    u"Tracker"_s,
        u"Mixer"_s,     u"Sync"_s,   u"Backup"_s,  u"Console"_s, u"Designer"_s,    u"Scanner"_s,
        u"Converter"_s, u"Keeper"_s, u"Planner"_s, u"Builder"_s, u"Canvas"_s,      u"Client"_s,
        u"Server"_s,    u"Lab"_s,    u"Pad"_s,     u"Desk"_s,    u"Flow"_s,        u"Works"_s,
        u"Suite"_s,     u"Center"_s, u"Tools"_s,   u"Hub"_s,     u"Box"_s,         u"Kit"_s,
        u"Deck"_s,      u"Board"_s,  u"Cast"_s,    u"Shot"_s,    u"Preferences"_s, u"Utility"_s,
        u"Capture"_s,   u"Share"_s,  u"Search"_s,  u"Find"_s,    u"Code"_s,        u"Maps"_s,
        u"Chat"_s,      u"Stream"_s,
    };
    QList<CommandSources::App> apps;
    for (int i = 0; i < appCount; ++i) {
        QString name = first.at(i % first.size()) + u' ' + second.at((i / first.size()) % second.size());
        if (i % 7 == 3) {
            name += u" %1"_s.arg(i % 12 + 1);
        }
        apps.append({ u"/usr/share/applications/org.example.app%1.desktop"_s.arg(i), name });
    }
    return apps;
}

struct Fixture
{
    Fixture()
    {
        corpus.apps = testApps();
        corpus.widgets = Catalog::items();
        corpus.clipboard = CommandBarLatency::clipboardEntries(clipboardCount, now);
        QRandomGenerator random(59);
        usage = CommandBarLatency::seededUsage(corpus.apps, now, random);
    }

    QDateTime now = QDateTime::currentDateTimeUtc();
    CommandSources::Corpus corpus;
    CommandUsage usage;
};

const Fixture &fixture()
{
    static const Fixture shared;
    return shared;
}

// One keystroke of one query.
void keystroke(benchmark::State &state)
{
    const Fixture &f = fixture();
    const QString query = CommandBarLatency::queries().at(state.range(0));
    state.SetLabel(query.toStdString());
    for (auto _ : state) {
        benchmark::DoNotOptimize(CommandRanking::rank(CommandSources::candidates(query, f.corpus), query,
                                                      f.usage, f.now, CommandRanking::shownResults));
    }
}
BENCHMARK(keystroke)->DenseRange(0, 17)->Unit(benchmark::kMicrosecond);

// The peer: the candidates of one query gathered and not ranked, the part of a keystroke that
// only grows with the number of apps and clipboard entries.
void gatherOnly(benchmark::State &state)
{
    const Fixture &f = fixture();
    const QString query = CommandBarLatency::queries().at(state.range(0));
    state.SetLabel(query.toStdString());
    for (auto _ : state) {
        benchmark::DoNotOptimize(CommandSources::candidates(query, f.corpus));
    }
}
BENCHMARK(gatherOnly)->Arg(0)->Arg(15)->Unit(benchmark::kMicrosecond);

// Every query 50 times, as the latency mode measures them: the percentiles of all keystrokes.
void allQueries(benchmark::State &state)
{
    const Fixture &f = fixture();
    CommandBarLatency::Measurement measurement;
    for (auto _ : state) {
        measurement = CommandBarLatency::measure(f.corpus, f.usage, f.now, 50);
    }
    state.counters["p50_ms"] = CommandBarLatency::percentile(measurement.samples, 0.5);
    state.counters["p99_ms"] = CommandBarLatency::percentile(measurement.samples, 0.99);
    state.counters["max_ms"] = measurement.samples.empty() ? 0.0 : measurement.samples.back();
}
BENCHMARK(allQueries)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
