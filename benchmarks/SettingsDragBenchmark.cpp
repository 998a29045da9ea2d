// Times a two-second drag of the Layout section's "Distance from edge" slider, a step every
// 16 ms as a pointer reports it, while a dock is shown: the main thread's CPU time per step
// (goal: at most 4 ms), the dock's layout passes (goal: at most one per 40 ms) and the
// configuration file's saves (goal: one, after the drag). The peer is the same drag with no
// dock shown.
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/settings_drag_benchmark

#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "platform/EmptyCredentialStore.h"
#include "services/handover/DockPreferences.h"
#include "store/AppStore.h"
#include "support/MemoryDockServices.h"
#include "ui/settings/LayoutSection.h"
#include "ui/settings/SettingsSlider.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QEventLoop>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>

namespace {

using namespace std::chrono_literals;

constexpr auto dragLength = 2000ms;
constexpr auto stepInterval = 16ms;
// Long enough for the save that follows the drag.
constexpr auto settleAfter = 600ms;

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Waits on the event loop without spinning, so that only the work it runs costs CPU time.
void waitFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Fixture
{
    QTemporaryDir folder;
    QTemporaryDir preferencesFolder;
    DockPreferences preferences { preferencesFolder.path() };
    EmptyCredentialStore credentials;
    std::unique_ptr<AppStore> store;
    MemoryDockServices desktop;
    std::unique_ptr<DockController> docks;
    std::unique_ptr<SettingsView> view;
    QSlider *distance = nullptr;

    explicit Fixture(bool dockShown)
    {
        AppStoreEnvironment environment;
        environment.paths = DataPaths::inFolder(folder.path());
        environment.platformReads = false;
        environment.credentials = &credentials;
        store = std::make_unique<AppStore>(std::move(environment));
        DockConfiguration configuration = store->config();
        configuration.layout = DockLayout::fixed;
        store->setConfig(configuration);
        if (dockShown) {
            desktop.displays.set({ MemoryDisplayList::display(QStringLiteral("A"), QRect(0, 0, 1600, 900)) });
            docks = std::make_unique<DockController>(*store, preferences, desktop.services(Clock::system()));
            QObject::connect(store.get(), &AppStore::layoutChanged, docks.get(), &DockController::refresh);
            docks->setMayShow(true);
        }
        view = std::make_unique<SettingsView>(*store, QStringLiteral("Layout"));
        view->resize(868, 610);
        view->show();
        distance = static_cast<LayoutSection *>(view->details())->distanceSlider()->slider();
        waitFor(settleAfter);
    }
};

void drag(benchmark::State &state, bool dockShown)
{
    ProbeCounters::setEnabled(true);
    Fixture fixture(dockShown);
    double cpu = 0;
    qint64 steps = 0;
    qint64 layouts = 0;
    qint64 saves = 0;
    int iterations = 0;
    for (auto _ : state) {
        ProbeCounters::shared().reset();
        const double started = threadSeconds();
        QSlider &slider = *fixture.distance;
        slider.setSliderDown(true);
        const int stepCount = int(dragLength / stepInterval);
        // Out and back, so that every drag writes new values.
        const int from = iterations % 2 == 0 ? slider.minimum() : slider.maximum() / 2;
        const int to = iterations % 2 == 0 ? slider.maximum() / 2 : slider.minimum();
        for (int step = 1; step <= stepCount; ++step) {
            slider.setSliderPosition(from + (to - from) * step / stepCount);
            waitFor(stepInterval);
        }
        slider.setSliderDown(false);
        waitFor(settleAfter);
        cpu += threadSeconds() - started;
        steps += stepCount;
        const QHash<QString, qint64> counts = ProbeCounters::shared().snapshot();
        layouts += counts.value(toString(Probe::layoutPanels));
        saves += counts.value(toString(Probe::configSave));
        ++iterations;
    }
    state.counters["cpu_ms_per_step"] = cpu * 1e3 / double(steps);
    state.counters["layouts_per_drag"] = double(layouts) / iterations;
    state.counters["layouts_allowed"] = double(dragLength / 40ms);
    state.counters["saves_per_drag"] = double(saves) / iterations;
}

void BM_DistanceDragWithDock(benchmark::State &state)
{
    drag(state, true);
}
BENCHMARK(BM_DistanceDragWithDock)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DistanceDragWithoutDock(benchmark::State &state)
{
    drag(state, false);
}
BENCHMARK(BM_DistanceDragWithoutDock)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
