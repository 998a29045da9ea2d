// Times one refresh pass of 100 widgets that read a JSON endpoint, through the store's own
// metric reader, against a loopback HTTPS server on a thread of its own: the wall time until
// every value is in, the requests counted, and the longest the main thread was kept from its
// event loop meanwhile: as wall time between beats of a 1 ms timer (which a busy machine
// stretches), and as the main thread's own work in one such gap (goal: at most 2 ms). The first
// pass also loads the system's certificates and opens the connections, so it is shown apart.
// Run: build/benchmarks/connected_benchmark

#include "model/ProbeCounters.h"
#include "services/connection/RemoteAPI.h"
#include "store/AppStore.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentialStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

constexpr int widgetCount = 100;

// The main thread's own CPU time: a gap between beats it spent working is a stall of ours; a gap
// without work is the machine not running it.
qint64 threadCpuUs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// The server answers on its own thread, so its TLS work is not counted as the client's.
struct LoopbackServer
{
    QThread thread;
    // Lives on the server's thread, so work handed to it runs there.
    QObject context;
    HttpsTestServer *server = nullptr;

    LoopbackServer()
    {
        context.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            &context,
            [this] {
                server = new HttpsTestServer;
                server->setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
                    socket.write(HttpsTestServer::answer(200, R"({"data":{"visitors":1284}})"));
                });
            },
            Qt::BlockingQueuedConnection);
    }
    ~LoopbackServer()
    {
        QMetaObject::invokeMethod(
            &context, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

void refreshHundredEndpointWidgets(benchmark::State &state)
{
    LoopbackServer loopback;
    QTemporaryDir folder;
    ManualClock clock;
    MemoryCredentialStore credentials;
    AppStoreEnvironment environment;
    environment.paths = DataPaths::inFolder(folder.path());
    environment.platformReads = false;
    environment.clock = &clock;
    environment.credentials = &credentials;
    environment.credentialService = QStringLiteral("benchmark");
    AppStore store(environment);

    DockConfiguration configuration;
    configuration.profiles[0].widgets.clear();
    for (int i = 0; i < widgetCount; ++i) {
        configuration.profiles[0].widgets.append(
            DockWidget { QUuid::createUuid(),
                         QStringLiteral("analyticsGitHub"),
                         {},
                         { { QStringLiteral("endpoint"),
                             loopback.server->url(QStringLiteral("/stats/%1").arg(i)).toString() },
                           { QStringLiteral("field"), QStringLiteral("data.visitors") } } });
    }
    store.setConfig(configuration);
    const auto settled = [&store] {
        const QHash<QUuid, RemoteValue> &remote = store.remote();
        return remote.size() == widgetCount
            && std::none_of(remote.cbegin(), remote.cend(), [](const RemoteValue &v) { return v.loading; });
    };

    ProbeCounters::setEnabled(true);
    qint64 failed = 0;
    qint64 longestStallUs = 0;
    qint64 firstStallUs = -1;
    qint64 busiestUs = 0;
    qint64 firstBusyUs = 0;
    for (auto _ : state) {
        ProbeCounters::shared().reset();
        // A 1 ms beat: the longest gap between beats, less the beat, is the longest stall.
        QElapsedTimer beat;
        QTimer watchdog;
        watchdog.setTimerType(Qt::PreciseTimer);
        watchdog.setInterval(1);
        qint64 longestGapUs = 0;
        qint64 busiestGapUs = 0;
        qint64 busyAt = threadCpuUs();
        QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [&] {
            longestGapUs = std::max(longestGapUs, beat.nsecsElapsed() / 1000);
            beat.restart();
            const qint64 busy = threadCpuUs();
            busiestGapUs = std::max(busiestGapUs, busy - busyAt);
            busyAt = busy;
        });
        beat.start();
        watchdog.start();
        store.refreshAll();
        while (!settled()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        watchdog.stop();
        // The first pass also loads the system's certificates and opens the connections.
        if (firstStallUs < 0) {
            firstStallUs = longestGapUs - 1000;
            firstBusyUs = busiestGapUs;
        } else {
            longestStallUs = std::max(longestStallUs, longestGapUs - 1000);
            busiestUs = std::max(busiestUs, busiestGapUs);
        }
        for (const RemoteValue &value : store.remote()) {
            failed += value.failed ? 1 : 0;
        }
    }
    state.counters["requests"] = benchmark::Counter(
        double(ProbeCounters::shared().snapshot().value(toString(Probe::networkRequest))));
    state.counters["failed"] = benchmark::Counter(double(failed), benchmark::Counter::kAvgIterations);
    state.counters["firstPassBusyMs"] = benchmark::Counter(double(firstBusyUs) / 1000.0);
    state.counters["worstBusyMs"] = benchmark::Counter(double(busiestUs) / 1000.0);
    state.counters["firstPassStallMs"]
        = benchmark::Counter(double(std::max<qint64>(firstStallUs, 0)) / 1000.0);
    state.counters["worstStallMs"] = benchmark::Counter(double(std::max<qint64>(longestStallUs, 0)) / 1000.0);
}

} // namespace

BENCHMARK(refreshHundredEndpointWidgets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
