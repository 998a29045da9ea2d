// Times the widget library window: opening it on "All Widgets" (162 cards, each a live tile
// against the preview store) to its first painted frame, goal at most 50 ms; and one keystroke
// in the search field to the repainted grid, goal at most 8 ms. Both count the main thread's
// work: building, laying out and painting.
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/library_benchmark

#include "platform/EmptyCredentialStore.h"
#include "store/AppStore.h"
#include "ui/library/LibraryCard.h"
#include "ui/library/WidgetLibraryView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Counts the paints of cards, so that a run knows when the grid has been drawn.
class PaintCounter : public QObject
{
public:
    int cards = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<LibraryCard *>(watched)) {
            ++cards;
        }
        return false;
    }
};

// Letters typed into the search field, each giving another set of cards than the one before.
const QStringList keystrokes { QStringLiteral("c"),
                               QStringLiteral("cl"),
                               QStringLiteral("clo"),
                               QString(),
                               QStringLiteral("s"),
                               QStringLiteral("st"),
                               QString() };

struct Fixture
{
    QTemporaryDir folder;
    EmptyCredentialStore credentials;
    std::unique_ptr<AppStore> store;
    PaintCounter paints;

    Fixture()
    {
        AppStoreEnvironment environment;
        environment.paths = DataPaths::inFolder(folder.path());
        environment.diagnostic = true;
        environment.platformReads = false;
        environment.credentials = &credentials;
        store = std::make_unique<AppStore>(std::move(environment));
        qApp->installEventFilter(&paints);
    }
    ~Fixture() { qApp->removeEventFilter(&paints); }

    // Lets the pending work run until cards have been painted; the time it took, in seconds.
    double untilPainted(const QElapsedTimer &timer)
    {
        paints.cards = 0;
        while (paints.cards == 0 && timer.elapsed() < 5000) {
            QApplication::processEvents();
        }
        return double(timer.nsecsElapsed()) / 1e9;
    }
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
        state.SetIterationTime(fixture.untilPainted(timer));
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
    fixture.untilPainted(start);
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.setSearch(keystrokes.at(step++ % keystrokes.size()));
        state.SetIterationTime(fixture.untilPainted(timer));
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
