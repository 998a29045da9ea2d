// Times the widget library window: opening it on "All Widgets" (162 cards, each a live tile
// against the preview store) to its first painted frame, goal at most 50 ms; and one keystroke
// in the search field to the repainted grid, goal at most 8 ms. Both count the main thread's
// work: building, laying out and painting.
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/library_benchmark

#include "PaintCounter.h"
#include "PreviewStore.h"
#include "ui/library/LibraryCard.h"
#include "ui/library/WidgetLibraryView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Letters typed into the search field, each giving another set of cards than the one before.
const QStringList keystrokes { QStringLiteral("c"),
                               QStringLiteral("cl"),
                               QStringLiteral("clo"),
                               QString(),
                               QStringLiteral("s"),
                               QStringLiteral("st"),
                               QString() };

struct Fixture : PreviewStore
{
    // The grid has been drawn once cards have been painted.
    PaintCounter cards { [](const QWidget &widget) { return qobject_cast<const LibraryCard *>(&widget); } };
};

void BM_OpenLibraryToFirstFrame(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<WidgetLibraryView>(*fixture.store);
        view->resize(820, 620);
        view->show();
        state.SetIterationTime(fixture.cards.untilPainted(timer));
        state.counters["cards"] = double(view->cards().size());
        view.reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenLibraryToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_SearchKeystrokeToRepaintedGrid(benchmark::State &state)
{
    Fixture fixture;
    WidgetLibraryView view(*fixture.store);
    view.resize(820, 620);
    view.show();
    QElapsedTimer start;
    start.start();
    fixture.cards.untilPainted(start);
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.setSearch(keystrokes.at(step++ % keystrokes.size()));
        state.SetIterationTime(fixture.cards.untilPainted(timer));
    }
}
BENCHMARK(BM_SearchKeystrokeToRepaintedGrid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

// The part of a keystroke that reads the desktop: the entries of "All Widgets" for a search,
// with the apps and folders looked up afresh.
void BM_EntriesOfAllWidgets(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            WidgetLibraryView::entries(QStringLiteral("All Widgets"), QStringLiteral("c")));
    }
}
BENCHMARK(BM_EntriesOfAllWidgets)->Unit(benchmark::kMillisecond);

} // namespace
