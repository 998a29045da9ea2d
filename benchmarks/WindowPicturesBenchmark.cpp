// What window pictures and Zoom's toolbar cost: the walk of a 600-element toolbar window of the
// tests' fixture over the accessibility bus (wall time, against its 1.5 s deadline), the main
// thread's share of a heartbeat's Zoom refresh over that window, and the main thread's share of
// each of 24 window pictures of the tests' x11-test-window under xcompmgr. The peer, in the same run: a Python
// walk of the same window through the desktop's own accessibility library (Atspi), in a process
// of its own. Needs an X server with a window manager and a session bus that starts the
// accessibility bus, e.g. tests/support/with-x.sh 1600x900 dbus-run-session --
// build/benchmarks/window_pictures_benchmark

#include "platform/RunningAppsSource.h"
#include "platform/dbus/AtSpiBus.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RunningApps.h"
#include "platform/x11/X11WindowCapture.h"
#include "platform/x11/X11WindowControl.h"
#include "services/windows/WindowService.h"
#include "services/windows/ZoomInspector.h"
#include "services/windows/ZoomMeetingService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <memory>

namespace {

constexpr int pictures = 24;

// CPU seconds of the calling thread.
double threadSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Turns the event loop until `done`, sleeping between events, so that waiting costs the thread
// no CPU time.
void spinUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    QTimer wake;
    // Only to look at the deadline now and then.
    wake.start(1000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The fixture's 600-element toolbar window on the accessibility bus.
struct Toolbar
{
    AtSpiBus bus;
    QProcess fixture;
    qint32 pid = 0;

    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        fixture.setProcessEnvironment(environment);
        fixture.start(QStringLiteral(HALVORN_ZOOM_FIXTURE), { QStringLiteral("--case"), QStringLiteral("large") });
        if (!fixture.waitForStarted()) {
            return false;
        }
        pid = qint32(fixture.processId());
        bus.enable();
        const std::unique_ptr<AccessibleTree> tree = bus.open();
        const QDeadlineTimer deadline(60000);
        while (tree && tree->windows(pid).isEmpty() && !deadline.hasExpired()) {
            QThread::msleep(100);
        }
        spinUntil([this] { return bus.isEnabled(); }, 10000);
        return tree && !tree->windows(pid).isEmpty() && bus.isEnabled();
    }

    ~Toolbar()
    {
        fixture.kill();
        fixture.waitForFinished();
    }
};

Toolbar *toolbar()
{
    static Toolbar shared;
    static const bool started = shared.start();
    return started ? &shared : nullptr;
}

// The fixture as the running Zoom.
class FixtureApps : public RunningAppsSource
{
public:
    explicit FixtureApps(qint32 pid)
        : m_pid(pid)
    {
    }
    QList<RunningApp> list() override
    {
        RunningApp zoom;
        zoom.pid = m_pid;
        zoom.bundleIdentifier = QStringLiteral("Zoom");
        return { zoom };
    }

private:
    qint32 m_pid;
};

void walkOver600Elements(benchmark::State &state)
{
    Toolbar *const shown = toolbar();
    if (!shown) {
        state.SkipWithError("no accessibility bus, or the fixture did not show");
        return;
    }
    const std::unique_ptr<AccessibleTree> tree = shown->bus.open();
    std::size_t found = 0;
    for (auto _ : state) {
        found = ZoomInspector::inspect(*tree, shown->pid).actions.size();
    }
    state.counters["actions"] = double(found);
}
BENCHMARK(walkOver600Elements)->Unit(benchmark::kMillisecond)->MinTime(3);

void peerAtspiWalk(benchmark::State &state)
{
    Toolbar *const shown = toolbar();
    if (!shown) {
        state.SkipWithError("no accessibility bus, or the fixture did not show");
        return;
    }
    // The same breadth-first reading of role, name, description and children, 600 elements.
    const QString script = QStringLiteral(R"(
import gi, sys
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
pid = int(sys.argv[1])
desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app and app.get_process_id() == pid:
        queue = [app.get_child_at_index(0)]
        at = 0
        while at < len(queue) and at < 600:
            e = queue[at]; at += 1
            e.get_role(); e.get_name(); e.get_description()
            for c in range(e.get_child_count()):
                if len(queue) < 1200:
                    queue.append(e.get_child_at_index(c))
        print(at)
)");
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("python3"), { QStringLiteral("-c"), script, QString::number(shown->pid) });
        python.waitForFinished(60000);
        benchmark::DoNotOptimize(python.readAllStandardOutput());
    }
}
BENCHMARK(peerAtspiWalk)->Unit(benchmark::kMillisecond)->MinTime(3);

void heartbeatRefreshShare(benchmark::State &state)
{
    Toolbar *const shown = toolbar();
    if (!shown) {
        state.SkipWithError("no accessibility bus, or the fixture did not show");
        return;
    }
    FixtureApps apps(shown->pid);
    ZoomMeetingService service(&shown->bus, &apps);
    service.setConnected(true);
    double cpu = 0;
    for (auto _ : state) {
        // The main thread's own work from the heartbeat's call until the reading is published.
        const double before = threadSeconds();
        service.refresh();
        spinUntil([&service] { return !service.isLoading(); }, 60000);
        cpu += threadSeconds() - before;
    }
    state.counters["actions"] = double(service.actions().size());
    state.counters["main thread CPU ms"] = cpu * 1000 / double(state.iterations());
}
BENCHMARK(heartbeatRefreshShare)->Unit(benchmark::kMillisecond)->MinTime(3);

// 24 windows of the tests' x11-test-window under xcompmgr, and the window service that pictures
// them.
struct Desk
{
    X11Connection x;
    X11RunningApps apps { x, {}, QStringLiteral("/proc") };
    X11WindowControl control { x };
    X11WindowCapture capture { x };
    QProcess windows;
    // Under a compositor every shown window keeps its own pixels, so all 24 are pictured.
    QProcess compositor;

    bool start()
    {
        if (!x.isConnected() || !control.isTrusted()) {
            return false;
        }
        compositor.start(QStringLiteral("xcompmgr"), {});
        const QDeadlineTimer composited(30000);
        while (!capture.keepsCoveredPictures() && !composited.hasExpired()) {
            QThread::msleep(50);
        }
        windows.start(QStringLiteral(HALVORN_X11_TEST_WINDOW),
                      { QStringLiteral("--windows"), QString::number(pictures), QStringLiteral("--title"),
                        QStringLiteral("Picture"), QStringLiteral("--size"), QStringLiteral("640x400"),
                        QStringLiteral("--video"), QStringLiteral("40,40,560,320") });
        const QDeadlineTimer deadline(30000);
        while (control.windows().size() < pictures && !deadline.hasExpired()) {
            QThread::msleep(50);
        }
        return control.windows().size() >= pictures;
    }

    ~Desk()
    {
        windows.kill();
        windows.waitForFinished();
        compositor.kill();
        compositor.waitForFinished();
    }
};

void perPictureShare(benchmark::State &state)
{
    static Desk desk;
    static const bool started = desk.start();
    if (!started) {
        state.SkipWithError("no X server with a window manager");
        return;
    }
    WindowService service(&desk.control, &desk.apps, &desk.capture);
    double cpu = 0;
    qsizetype taken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        service.refresh();
        state.ResumeTiming();
        const double before = threadSeconds();
        service.loadPreviews();
        // Waiting costs the thread nothing: only its own work is counted.
        spinUntil([&service] { return service.previews().size() >= pictures || !service.message().isEmpty(); },
                  60000);
        cpu += threadSeconds() - before;
        taken += service.previews().size();
    }
    state.counters["pictures"] = double(taken) / double(state.iterations());
    state.counters["main thread CPU ms per picture"]
        = taken > 0 ? cpu * 1000 / double(taken) : 0;
}
BENCHMARK(perPictureShare)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
