// Times the dock view: drawing a whole dock of 150 tiles again after one store change; the
// main thread's work for one widget's value change on a shown dock of 150 tiles, from the store's
// assignment to the end of the paint it causes (goal: 2 ms; only that tile is drawn again); the
// same for a change of the row's order, which lays the row out again; and the time each frame
// takes to draw while the pointer sweeps across 20 tiles and they magnify (reported as the p50,
// p99 and worst frame; the goal is a p99 under 8 ms).
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/dock_view_benchmark

#include "PreviewStore.h"
#include "model/catalog/Catalog.h"
#include "model/configuration/WidgetOption.h"
#include "model/dock/DockMetrics.h"
#include "ui/dock/DockView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Fixture : PreviewStore
{
    explicit Fixture(int tiles)
    {
        DockConfiguration configuration = store->config();
        QList<DockWidget> &widgets = configuration.profiles[configuration.activeIndex()].widgets;
        widgets.clear();
        const QList<WidgetDefinition> &kinds = Catalog::items();
        for (int i = 0; i < tiles; ++i) {
            widgets.append(DockWidget { QUuid::createUuid(), kinds.at(i % kinds.size()).id, {}, {} });
        }
        store->setConfig(configuration);
    }

    double rowWidth()
    {
        double width = DockMetrics::rowChrome;
        for (const DockWidget &widget : store->displayedWidgets(std::nullopt)) {
            width += Catalog::find(widget.kind).width + store->config().spacing;
        }
        return width;
    }
};

// Records how long each paint of the view takes, and how wide the area asked for was.
class TimedDockView : public DockView
{
public:
    using DockView::DockView;
    std::vector<double> milliseconds;
    double paintedWidth = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QElapsedTimer timer;
        timer.start();
        DockView::paintEvent(event);
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
        paintedWidth += event->region().boundingRect().width();
    }
};

// A shown dock of 150 tiles: each iteration makes one change and lets the paint it asks for
// happen. The time counted is the main thread's work (the change with everything it sets off,
// and the paints), not the wait for the paint.
void measureChanges(benchmark::State &state, const std::function<void(AppStore &, int)> &change)
{
    Fixture fixture(150);
    TimedDockView view(*fixture.store, QString(), 1);
    view.resize(int(fixture.rowWidth()), int(DockView::surfaceHeight));
    view.show();
    QApplication::processEvents();
    int step = 0;
    double painted = 0;
    for (auto _ : state) {
        view.milliseconds.clear();
        view.paintedWidth = 0;
        QElapsedTimer timer;
        timer.start();
        change(*fixture.store, ++step);
        const double changing = double(timer.nsecsElapsed()) / 1e6;
        QElapsedTimer waiting;
        waiting.start();
        while (view.milliseconds.empty() && waiting.elapsed() < 1000) {
            QApplication::processEvents();
        }
        double work = changing;
        for (const double paint : view.milliseconds) {
            work += paint;
        }
        painted += view.paintedWidth;
        state.SetIterationTime(work / 1000);
    }
    state.counters["painted_px"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
    state.counters["dock_px"] = view.width();
}

void BM_ValueChangeAt150Tiles(benchmark::State &state)
{
    measureChanges(state, [](AppStore &store, int step) {
        const QUuid widget = store.widgets().at(75).id;
        store.set(widget, WidgetOption::glasses, QString::number(step % 8));
    });
}
BENCHMARK(BM_ValueChangeAt150Tiles)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OrderChangeAt150Tiles(benchmark::State &state)
{
    measureChanges(
        state, [](AppStore &store, int step) { store.move(store.widgets().at(75).id, step % 2 ? 1 : -1); });
}
BENCHMARK(BM_OrderChangeAt150Tiles)->Unit(benchmark::kMillisecond)->UseManualTime();

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values.at(index);
}

void BM_RepaintAfterStoreChange(benchmark::State &state)
{
    Fixture fixture(150);
    DockView view(*fixture.store, QString(), 1);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(int(fixture.rowWidth()), int(DockView::surfaceHeight));
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
    const QUuid first = fixture.store->widgets().first().id;
    int count = 0;
    for (auto _ : state) {
        fixture.store->set(first, WidgetOption::city, QString::number(++count));
        QPainter painter(&picture);
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_RepaintAfterStoreChange)->Unit(benchmark::kMillisecond);

void BM_FramesWhileSweeping(benchmark::State &state)
{
    Fixture fixture(20);
    TimedDockView view(*fixture.store, QString(), 1);
    const double width = fixture.rowWidth();
    view.resize(int(width), int(DockView::surfaceHeight));
    view.show();
    QApplication::processEvents();
    const double y = DockView::surfaceHeight / 2;
    for (auto _ : state) {
        view.milliseconds.clear();
        // One pass along the row at 60 moves a second, letting the magnification follow.
        for (double x = 5; x < width - 5; x += 12) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), view.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &move);
            QElapsedTimer frame;
            frame.start();
            while (frame.elapsed() < 16) {
                QApplication::processEvents(QEventLoop::AllEvents, 16);
            }
        }
        state.counters["p50_ms"] = percentile(view.milliseconds, 0.5);
        state.counters["p99_ms"] = percentile(view.milliseconds, 0.99);
        state.counters["worst_ms"] = percentile(view.milliseconds, 1.0);
        state.counters["frames"] = double(view.milliseconds.size());
    }
}
BENCHMARK(BM_FramesWhileSweeping)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
