// Times the central store at the largest configuration (20 profiles of 150 widgets): assigning
// a changed configuration and saving it, one widget's running value changing (the store finds
// and publishes which widget changed; the goal for a whole dock is 2 ms), refreshing 100 remote
// widgets, and one heartbeat.
// Run: build/benchmarks/store_benchmark

#include "LargeConfiguration.h"
#include "ScratchStore.h"
#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void assignAndSave(benchmark::State &state)
{
    ScratchStore scratch;
    DockConfiguration c = largeConfiguration();
    int step = 0;
    for (auto _ : state) {
        // The scale alternates between 1.1 and 1.0 (step 1 gives 1.1, step 2 gives 1.0), so each
        // assignment differs from the one before it.
        c.scale = 1.0 + (++step % 2) * 0.1;
        scratch.store->setConfig(c);
        scratch.store->save();
    }
}

void oneValueChange(benchmark::State &state)
{
    ScratchStore scratch;
    scratch.store->setConfig(largeConfiguration());
    // The list must hold at least 76 widgets, as at() does not allow an index past the end.
    const QUuid widget = scratch.store->widgets().at(75).id;
    int published = 0;
    QObject::connect(scratch.store.get(), &AppStore::widgetsChanged, scratch.store.get(),
                     [&published](const QSet<QUuid> &widgets) { published += int(widgets.size()); });
    int glasses = 0;
    for (auto _ : state) {
        // The value runs 1 to 7, then 0, and never repeats twice in a row, so each pass sets a
        // different one.
        scratch.store->set(widget, WidgetOption::glasses, QString::number(++glasses % 8));
    }
    // The total is divided by the number of iterations, so 1 means one widget published per
    // change.
    state.counters["widgets_published"] = benchmark::Counter(published, benchmark::Counter::kAvgIterations);
}

void refreshHundredRemoteWidgets(benchmark::State &state)
{
    ScratchStore scratch;
    DockConfiguration c;
    // Emptied first so that the profile holds exactly the 100 widgets that settled() counts.
    c.profiles[0].widgets.clear();
    for (int i = 0; i < 100; ++i) {
        c.profiles[0].widgets.append(
            DockWidget { QUuid::createUuid(), QStringLiteral("weatherCurrent"), {}, { { "city", "Oslo" } } });
    }
    scratch.store->setConfig(c);
    // The size check is needed because none_of is true for an empty hash, which would end the wait
    // before any value had arrived.
    const auto settled = [&scratch] {
        const QHash<QUuid, RemoteValue> &remote = scratch.store->remote();
        return remote.size() == 100
            && std::none_of(remote.cbegin(), remote.cend(), [](const RemoteValue &v) { return v.loading; });
    };
    for (auto _ : state) {
        scratch.store->refreshAll();
        // Without waiting for events, processEvents returns at once when none are pending, so this
        // polling counts as CPU time.
        while (!settled()) {
            QCoreApplication::processEvents();
        }
    }
}

void heartbeatAtFullSize(benchmark::State &state)
{
    ScratchStore scratch;
    // Assigned before the loop, so that only the heartbeat is timed.
    scratch.store->setConfig(largeConfiguration());
    for (auto _ : state) {
        scratch.store->heartbeat();
    }
}

} // namespace

BENCHMARK(assignAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(oneValueChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshHundredRemoteWidgets)->Unit(benchmark::kMillisecond);
BENCHMARK(heartbeatAtFullSize)->Unit(benchmark::kMicrosecond);
