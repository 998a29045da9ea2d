// Times the settings window: a section chosen in the sidebar to its painted frame (goal at most
// 16 ms), beside a repaint of the whole window without a switch; and the main thread's work for
// one change of the store while the window is open (goal at most 2 ms), beside the same change
// with no window open. And a two-second drag of the Appearance section's "Blur" slider over a
// 4000 × 3000 background picture while a dock shows it: the main thread's time per step of the
// drag, from the slider's move to the end of the dock's paint it causes (goal at most 8 ms),
// beside the same steps of the "Darken" slider, whose picture is already drawn.
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/settings_benchmark

#include "PaintCounter.h"
#include "PreviewStore.h"
#include "services/icons/DockBackgroundCache.h"
#include "ui/dock/DockView.h"
#include "ui/settings/AppearanceSection.h"
#include "ui/settings/SettingsSlider.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Fixture : PreviewStore
{
    const QWidget *window = nullptr;
    // A frame has been drawn once a widget of the settings window has been painted.
    PaintCounter frames { [this](const QWidget &widget) { return widget.window() == window; } };

    std::unique_ptr<SettingsView> openWindow(const QString &section)
    {
        auto view = std::make_unique<SettingsView>(*store, section);
        view->resize(868, 610);
        view->show();
        window = view.get();
        QElapsedTimer timer;
        timer.start();
        frames.untilPainted(timer);
        return view;
    }

    // One change that the Shortcuts section shows (its command bar switch), as a switch in the
    // settings makes it.
    void changeStore()
    {
        DockConfiguration configuration = store->config();
        DesktopOptions options = configuration.desktopOptions();
        options.commandBarEnabled = !options.commandBarEnabled;
        configuration.setDesktopOptions(options);
        store->setConfig(std::move(configuration));
    }
};

void BM_SectionSwitchToPaintedFrame(benchmark::State &state)
{
    Fixture fixture;
    const std::unique_ptr<SettingsView> view = fixture.openWindow(QStringLiteral("General"));
    const QStringList sections = SettingsView::sections();
    int next = 1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view->setSection(sections.at(next++ % sections.size()));
        state.SetIterationTime(fixture.frames.untilPainted(timer));
    }
}
BENCHMARK(BM_SectionSwitchToPaintedFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(90);

// The peer: the whole window painted again, with nothing rebuilt.
void BM_RepaintWithoutSwitch(benchmark::State &state)
{
    Fixture fixture;
    const std::unique_ptr<SettingsView> view = fixture.openWindow(QStringLiteral("Shortcuts"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view->update();
        state.SetIterationTime(fixture.frames.untilPainted(timer));
    }
}
BENCHMARK(BM_RepaintWithoutSwitch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(90);

// The store's change with the window open at a section of bound controls, and what it leaves
// to the event loop (the repaint of the switch that changed), on the main thread.
void BM_StoreChangeWithWindowOpen(benchmark::State &state)
{
    Fixture fixture;
    const std::unique_ptr<SettingsView> view = fixture.openWindow(QStringLiteral("Shortcuts"));
    for (auto _ : state) {
        fixture.changeStore();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StoreChangeWithWindowOpen)->Unit(benchmark::kMicrosecond);

// The peer: the same change with no window open.
void BM_StoreChangeWithoutWindow(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state) {
        fixture.changeStore();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StoreChangeWithoutWindow)->Unit(benchmark::kMicrosecond);

// A photograph-like picture: smooth colour with fine detail, so that neither decoding nor
// blurring takes a short cut.
QByteArray largePhoto()
{
    QImage picture(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int grain = (x * 7 + y * 13) % 23;
            line[x] = qRgb((x / 16 + grain) % 256, (y / 12 + grain) % 256, ((x + y) / 28) % 256);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

// Counts the dock view's paints.
class PaintedDock : public DockView
{
public:
    using DockView::DockView;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        DockView::paintEvent(event);
        ++paints;
    }
};

// Steps of a two-second drag at 60 Hz across the whole slider, each timed from the move to the
// end of the dock's paint.
void dragSlider(benchmark::State &state, SettingsSlider *(AppearanceSection::*which)() const)
{
    Fixture fixture;
    fixture.store->setBackgroundImage(largePhoto(), QStringLiteral("photo.jpg"));
    PaintedDock dock(*fixture.store, QString(), 1);
    dock.resize(900, int(DockView::surfaceHeight));
    dock.show();
    QApplication::processEvents();
    const std::unique_ptr<SettingsView> view = fixture.openWindow(QStringLiteral("Appearance"));
    auto *appearance = qobject_cast<AppearanceSection *>(view->details());
    QSlider *slider = (appearance->*which)()->slider();
    constexpr int steps = 120;
    int step = 0;
    slider->setSliderDown(true);
    for (auto _ : state) {
        const int paints = dock.paints;
        QElapsedTimer timer;
        timer.start();
        slider->setValue(slider->minimum()
                         + (slider->maximum() - slider->minimum()) * (step++ % steps + 1) / steps);
        while (dock.paints == paints && timer.elapsed() < 5000) {
            QApplication::processEvents();
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    slider->setSliderDown(false);
    // After the last step: until the dock shows the blur the drag ended at, which renders on a
    // pooled thread.
    QElapsedTimer catchUp;
    catchUp.start();
    QApplication::processEvents();
    while (DockBackgroundCache::shared().isRendering() && catchUp.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    QApplication::processEvents();
    state.counters["catch_up_ms"] = double(catchUp.nsecsElapsed()) / 1e6;
}

void BM_BlurDragOverLargeBackground(benchmark::State &state)
{
    dragSlider(state, &AppearanceSection::blurSlider);
}
BENCHMARK(BM_BlurDragOverLargeBackground)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(120);

// The peer: the same drag of "Darken", which draws the picture already rendered.
void BM_DarkenDragOverLargeBackground(benchmark::State &state)
{
    dragSlider(state, &AppearanceSection::darkenSlider);
}
BENCHMARK(BM_DarkenDragOverLargeBackground)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(120);

} // namespace
