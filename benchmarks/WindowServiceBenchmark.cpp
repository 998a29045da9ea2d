// What the window list and "Reserve Dock Space" cost the main thread: a refresh over 50 windows
// of five other programs, and one reserve pass that journals a window durably and moves it clear
// of a bottom dock (the window is put back, untimed, between passes), with the 50 windows listed. The peers,
// measured in the same run: wmctrl listing the same windows with their places, and xdotool moving a window
// and waiting until it has moved. Needs an X server with a window manager and Qt on it, e.g.
// tests/support/with-x.sh 1600x900 build/benchmarks/window_service_benchmark

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RunningApps.h"
#include "platform/x11/X11WindowControl.h"
#include "services/windows/WindowService.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int programs = 5;
constexpr int windowsEach = 10;

// CPU seconds of the calling thread.
double threadSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Five programs with ten windows each on the display, and the service that lists them.
struct Desktop
{
    X11Connection x;
    QTemporaryDir folder;
    X11RunningApps apps { x, {}, QStringLiteral("/proc") };
    X11WindowControl control { x };
    std::vector<std::unique_ptr<QProcess>> processes;

    bool start()
    {
        if (!x.isConnected() || !control.isTrusted()) {
            return false;
        }
        for (int program = 0; program < programs; ++program) {
            auto &process = processes.emplace_back(std::make_unique<QProcess>());
            process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW),
                           { QStringLiteral("--windows"), QString::number(windowsEach),
                             QStringLiteral("--title"), QStringLiteral("Window %1").arg(program),
                             QStringLiteral("--size"), QStringLiteral("400x260") });
        }
        // The window the reserve pass moves: the only one of its program.
        auto &reserved = processes.emplace_back(std::make_unique<QProcess>());
        reserved->start(QStringLiteral(HALVORN_X11_TEST_WINDOW),
                        { QStringLiteral("--title"), QStringLiteral("Reserved"), QStringLiteral("--size"),
                          QStringLiteral("400x260") });
        const QDeadlineTimer deadline(30000);
        while (control.windows().size() < programs * windowsEach + 1 && !deadline.hasExpired()) {
            QThread::msleep(50);
        }
        return control.windows().size() >= programs * windowsEach + 1;
    }

    ~Desktop()
    {
        for (const auto &process : processes) {
            process->kill();
            process->waitForFinished();
        }
    }
};

// The shared desktop, started on first use; null without an X server with a window manager.
Desktop *desktop()
{
    static Desktop shared;
    static const bool started = shared.start();
    return started ? &shared : nullptr;
}

void refreshOver50Windows(benchmark::State &state)
{
    Desktop *const desktop = ::desktop();
    if (!desktop) {
        state.SkipWithError("no X server with a window manager");
        return;
    }
    Desktop &d = *desktop;
    WindowService service(&d.control, &d.apps);
    double cpu = 0;
    for (auto _ : state) {
        const double before = threadSeconds();
        service.refresh();
        cpu += threadSeconds() - before;
    }
    state.counters["windows"] = double(service.windows().size());
    state.counters["main thread CPU ms"] = cpu * 1000 / double(state.iterations());
}
BENCHMARK(refreshOver50Windows)->Unit(benchmark::kMillisecond)->MinTime(2);

void peerWmctrlList(benchmark::State &state)
{
    if (!desktop()) {
        state.SkipWithError("no X server with a window manager");
        return;
    }
    for (auto _ : state) {
        QProcess wmctrl;
        wmctrl.start(QStringLiteral("wmctrl"),
                     { QStringLiteral("-l"), QStringLiteral("-G"), QStringLiteral("-p") });
        wmctrl.waitForFinished();
        benchmark::DoNotOptimize(wmctrl.readAllStandardOutput());
    }
}
BENCHMARK(peerWmctrlList)->Unit(benchmark::kMillisecond)->MinTime(2);

void reservePass(benchmark::State &state)
{
    Desktop *const desktop = ::desktop();
    if (!desktop) {
        state.SkipWithError("no X server with a window manager");
        return;
    }
    Desktop &d = *desktop;
    WindowService service(&d.control, &d.apps);
    service.setJournal(std::make_unique<WindowReservationJournal>(
        d.folder.filePath(QStringLiteral("window-recovery.json"))));
    const QRectF screen = QGuiApplication::primaryScreen()->geometry();
    const ScreenSpace space(screen);
    const QRectF dock
        = space.fromQt(QRectF(screen.width() / 4, screen.bottom() + 1 - 60, screen.width() / 2, 60));
    ControlledWindow window;
    for (const ControlledWindow &listed : d.control.windows()) {
        if (listed.title == QLatin1String("Reserved")) {
            window = listed;
        }
    }
    const QRectF crossing(QPointF(screen.width() / 4, screen.bottom() + 1 - 100 - window.frame.height() / 2),
                          window.frame.size());
    d.control.activate(window.id);
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        service.restoreReservations();
        d.control.moveResize(window.id, crossing);
        state.ResumeTiming();
        const double before = threadSeconds();
        service.reserve({ dock });
        cpu += threadSeconds() - before;
    }
    state.counters["journalled"] = double(service.journal()->records().size());
    state.counters["main thread CPU ms"] = cpu * 1000 / double(state.iterations());
    service.restoreReservations();
}
BENCHMARK(reservePass)->Unit(benchmark::kMillisecond)->MinTime(2);

void peerXdotoolMove(benchmark::State &state)
{
    if (!desktop()) {
        state.SkipWithError("no X server with a window manager");
        return;
    }
    const ControlledWindow window = desktop()->control.windows().first();
    int step = 0;
    for (auto _ : state) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      { QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(window.id),
                        QString::number(100 + (step++ % 2) * 50), QStringLiteral("100") });
        xdotool.waitForFinished();
    }
}
BENCHMARK(peerXdotoolMove)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
