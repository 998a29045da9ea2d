// Times the settings window: a section chosen in the sidebar to its painted frame (goal at most
// 16 ms), beside a repaint of the whole window without a switch; and the main thread's work for
// one change of the store while the window is open (goal at most 2 ms), beside the same change
// with no window open.
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/settings_benchmark

#include "platform/EmptyCredentialStore.h"
#include "store/AppStore.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Counts the paints of the settings window's widgets, so that a run knows when a frame is drawn.
class FramePaints : public QObject
{
public:
    const QWidget *window = nullptr;
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == window) {
            ++paints;
        }
        return false;
    }
};

struct Fixture
{
    QTemporaryDir folder;
    EmptyCredentialStore credentials;
    std::unique_ptr<AppStore> store;
    FramePaints frames;

    Fixture()
    {
        AppStoreEnvironment environment;
        environment.paths = DataPaths::inFolder(folder.path());
        environment.diagnostic = true;
        environment.platformReads = false;
        environment.credentials = &credentials;
        store = std::make_unique<AppStore>(std::move(environment));
        qApp->installEventFilter(&frames);
    }
    ~Fixture() { qApp->removeEventFilter(&frames); }

    std::unique_ptr<SettingsView> openWindow(const QString &section)
    {
        auto view = std::make_unique<SettingsView>(*store, section);
        view->resize(868, 610);
        view->show();
        frames.window = view.get();
        QElapsedTimer timer;
        timer.start();
        untilPainted(timer);
        return view;
    }

    // Lets the pending work run until the window has been painted; the time it took, in seconds.
    double untilPainted(const QElapsedTimer &timer)
    {
        frames.paints = 0;
        while (frames.paints == 0 && timer.elapsed() < 5000) {
            QApplication::processEvents();
        }
        return double(timer.nsecsElapsed()) / 1e9;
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
        state.SetIterationTime(fixture.untilPainted(timer));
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
        state.SetIterationTime(fixture.untilPainted(timer));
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

} // namespace
