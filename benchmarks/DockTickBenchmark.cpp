// Times one second of the idle default dock on a real X server: the main thread's CPU time from
// the heartbeat to the end of what it draws, with the analog clock's seconds hand (its tile drawn
// and sent to the window) and without it (the heartbeat alone), each with the processor's caches
// warm from the second before and emptied. This computer's readings (the gauges' samples) and the
// event loop's own wake-up are not counted: benchmarks/dock-idle.sh measures the whole program.
// Run: tests/support/with-x.sh --bare 1920x1080 build/benchmarks/dock_tick_benchmark

#include "ColdSecond.h"
#include "support/TestStore.h"
#include "support/X11ShownDocks.h"
#include "ui/dock/DockContentContainer.h"
#include "ui/dock/DockView.h"
#include "ui/tiles/host/WidgetTile.h"
#include "ui/tiles/host/WidgetTileContent.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The default dock's row in a store of its own, its clock stepped by hand, made before its docks.
struct TickStore
{
    TestStore test;
    DockWidget clock { QUuid::createUuid(), u"analogClassicLight"_s, {}, {} };

    explicit TickStore(bool seconds)
    {
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        QList<DockWidget> row;
        for (const QString &kind : { u"applications"_s, u"digitalClock"_s, u"analogClassicLight"_s,
                                     u"weatherCurrent"_s, u"cpu"_s, u"ram"_s, u"systemQuickToggles"_s }) {
            if (kind == u"analogClassicLight"_s) {
                if (seconds) {
                    row.append(clock);
                }
                continue;
            }
            row.append(DockWidget { QUuid::createUuid(), kind, {}, {} });
        }
        for (DockProfile &profile : configuration.profiles) {
            profile.widgets = row;
        }
        configuration.layout = DockLayout::fixed;
        store.setConfig(configuration);
        // The heartbeat, as the program starts it; its samples read this computer's load.
        store.start();
    }
};

// That row on the screen.
struct TickDock : TickStore, X11ShownDocks
{
    explicit TickDock(bool seconds)
        : TickStore(seconds)
        , X11ShownDocks(*test.store)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10'000
               && !(panel() && panel()->isVisible() && panel()->container()->progress() == 1)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        // Settled: what the first seconds draw (kept surroundings, pictures) is drawn.
        for (int second = 0; second < 5; ++second) {
            step();
        }
    }

    int clockPaints() const
    {
        auto *view = panel() ? qobject_cast<DockView *>(panel()->container()->content()) : nullptr;
        const WidgetTile *tile = view ? view->tile(clock.id) : nullptr;
        return tile ? tile->content().paints() : -1;
    }

    // One second: the heartbeat and the tiles' clock, and whatever they ask to be drawn.
    void step()
    {
        test.clock.advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
    }
};

void secondOfTheDefaultDock(benchmark::State &state)
{
    const bool seconds = state.range(0) == 1;
    const bool cold = state.range(1) == 1;
    TickDock dock(seconds);
    if (!dock.panel() || !dock.panel()->isVisible()) {
        state.SkipWithError("the dock did not show");
        return;
    }
    const int before = dock.clockPaints();
    for (auto _ : state) {
        if (cold) {
            evictCaches();
        }
        const double start = threadSeconds();
        dock.step();
        state.SetIterationTime(threadSeconds() - start);
    }
    if (seconds) {
        state.counters["clockPaintsPerSecond"] = double(dock.clockPaints() - before)
            / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    }
}

} // namespace

BENCHMARK(secondOfTheDefaultDock)
    ->ArgNames({ "secondsHand", "cold" })
    ->Args({ 1, 0 })
    ->Args({ 0, 0 })
    ->Args({ 1, 1 })
    ->Args({ 0, 1 })
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3);
