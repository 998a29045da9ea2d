// Times one refresh pass of 100 widgets that read a JSON endpoint, through the store's own
// metric reader, against a loopback HTTPS server on a thread of its own: the wall time until
// every value is in, the requests counted, and the longest the main thread was kept from its
// event loop meanwhile: as wall time between beats of a 1 ms timer (which a busy machine
// stretches), and as the main thread's own work in one such gap: handling events, and the
// refresh call itself (goal: at most 2 ms). The first pass also loads the system's
// certificates and opens the connections, so it is shown apart.
// The same pass with the readers on the main thread, as they ran before, shows what the
// service thread takes off it. Then the paged readers at their caps against the same server
// (30 Stripe and 30 Resend pages, 20 GitHub notification pages): wall time, requests and the
// process's peak memory above its size before the read; and the Stripe net over 3,000
// transactions.
// Run: build/benchmarks/connected_benchmark

#include "model/diagnostics/ProbeCounters.h"
#include "services/connection/ConnectedService.h"
#include "services/connection/Keychain.h"
#include "services/connection/ProviderData.h"
#include "services/connection/RemoteAPI.h"
#include "store/AppStore.h"
#include "ThreadedLoopback.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentialStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <ctime>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int widgetCount = 100;

// The main thread's own CPU time.
qint64 threadCpuUs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// Adds up the main thread's CPU time spent handling events. What the event loop itself costs
// between events (waiting in poll, which on a virtual machine takes tenths of a millisecond
// of kernel time per wake-up) is left out, so a gap between beats counts only our own work.
class HandlingTimeApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Other threads deliver their events here too; only the main thread's count.
        if (QThread::currentThread() != thread()) {
            return QCoreApplication::notify(receiver, event);
        }
        if (m_depth++ > 0) {
            const bool handled = QCoreApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const qint64 start = threadCpuUs();
        const bool handled = QCoreApplication::notify(receiver, event);
        m_handlingUs += threadCpuUs() - start;
        --m_depth;
        return handled;
    }

    // The handling time since the last call.
    qint64 takeHandlingUs() { return std::exchange(m_handlingUs, 0); }
    // Work done outside an event counts as handling too.
    void addHandlingUs(qint64 us) { m_handlingUs += us; }

private:
    int m_depth = 0;
    qint64 m_handlingUs = 0;
};

HandlingTimeApplication *handlingClock()
{
    return static_cast<HandlingTimeApplication *>(QCoreApplication::instance());
}


// `onMainThread` reads through the same metric function on the main thread instead of the
// store's service thread, for comparison.
void refreshHundredEndpointWidgets(benchmark::State &state, bool onMainThread)
{
    ThreadedLoopback loopback(
        [](const HttpsTestServer::Request &) { return R"({"data":{"visitors":1284}})"_ba; });
    QTemporaryDir folder;
    ManualClock clock;
    MemoryCredentialStore credentials;
    AppStoreEnvironment environment;
    environment.paths = DataPaths::inFolder(folder.path());
    environment.platformReads = false;
    environment.clock = &clock;
    environment.credentials = &credentials;
    environment.credentialService = QStringLiteral("benchmark");
    if (onMainThread) {
        environment.loaders.metric = [](DockWidget widget) { return RemoteAPI::metric(widget); };
    }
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
        handlingClock()->takeHandlingUs();
        QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [&] {
            longestGapUs = std::max(longestGapUs, beat.nsecsElapsed() / 1000);
            beat.restart();
            busiestGapUs = std::max(busiestGapUs, handlingClock()->takeHandlingUs());
        });
        beat.start();
        watchdog.start();
        const qint64 refreshStart = threadCpuUs();
        store.refreshAll();
        handlingClock()->addHandlingUs(threadCpuUs() - refreshStart);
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

// The process's resident size, or its peak since the last reset, in kB.
qint64 residentKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').constFirst().toLongLong();
        }
    }
    return 0;
}

// Resets the peak resident size to the current one.
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

QByteArray pageJson(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// A full page of the service, its items named after the page so every cursor is new.
QByteArray stripePage(int page)
{
    QJsonArray data;
    for (int i = 0; i < 100; ++i) {
        data.append(
            QJsonObject { { QStringLiteral("id"), QStringLiteral("txn_%1_%2").arg(page).arg(i) },
                          { QStringLiteral("currency"), QStringLiteral("usd") },
                          { QStringLiteral("reporting_category"), QStringLiteral("charge") },
                          { QStringLiteral("net"), 1999 },
                          { QStringLiteral("amount"), 2099 },
                          { QStringLiteral("description"), QStringLiteral("Subscription renewal") } });
    }
    return pageJson(QJsonObject { { QStringLiteral("data"), data }, { QStringLiteral("has_more"), true } });
}

QByteArray resendPage(int page)
{
    QJsonArray data;
    const QString sent = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (int i = 0; i < 100; ++i) {
        data.append(QJsonObject { { QStringLiteral("id"), QStringLiteral("mail_%1_%2").arg(page).arg(i) },
                                  { QStringLiteral("created_at"), sent },
                                  { QStringLiteral("last_event"), QStringLiteral("delivered") },
                                  { QStringLiteral("subject"), QStringLiteral("Your receipt") } });
    }
    return pageJson(QJsonObject { { QStringLiteral("data"), data }, { QStringLiteral("has_more"), true } });
}

QByteArray gitHubPage(int page)
{
    QJsonArray notifications;
    for (int i = 0; i < 100; ++i) {
        notifications.append(QJsonObject {
            { QStringLiteral("id"), QStringLiteral("%1-%2").arg(page).arg(i) },
            { QStringLiteral("unread"), true },
            { QStringLiteral("subject"),
              QJsonObject { { QStringLiteral("title"), QStringLiteral("Review requested") } } },
            { QStringLiteral("repository"),
              QJsonObject { { QStringLiteral("full_name"), QStringLiteral("octo/hello") } } } });
    }
    return pageJson(notifications);
}

// Reads one widget at its service's page cap: the server answers every request with the next
// full page.
void readAtPageCap(benchmark::State &state, const QString &kind, std::function<QByteArray(int)> page)
{
    // The pages are made once: the server's time per answer should be writing it.
    QList<QByteArray> pages;
    for (int i = 0; i < 30; ++i) {
        pages.append(page(i));
    }
    std::atomic<int> served = 0;
    ThreadedLoopback loopback(
        [&](const HttpsTestServer::Request &) { return pages.at(served++ % pages.size()); });
    MemoryCredentialStore credentials;
    Keychain keychain(credentials, QStringLiteral("benchmark"));
    ServiceContext context;
    context.keychain = &keychain;
    const QString host = loopback.server->url(QString()).toString();
    for (QString *service : { &context.hosts.githubAPI, &context.hosts.githubWeb, &context.hosts.resendAPI,
                              &context.hosts.resendWeb, &context.hosts.stripeAPI }) {
        *service = host;
    }
    const DockWidget widget { QUuid::createUuid(),
                              kind,
                              QStringLiteral("Benchmark"),
                              { { QStringLiteral("connectionMode"), QStringLiteral("native") } } };
    const ConnectedService service = *ConnectedService::match(kind);
    QCoro::waitFor(keychain.save(QStringLiteral("benchmark-token"),
                                 Keychain::account(service.configured(widget, context.hosts))));

    ProbeCounters::setEnabled(true);
    qint64 peakKb = 0;
    QString shown;
    for (auto _ : state) {
        ProbeCounters::shared().reset();
        served = 0;
        resetPeakMemory();
        const qint64 before = residentKb("VmRSS:");
        try {
            const RemoteValue value = QCoro::waitFor(service.fetch(widget, context));
            shown = value.value.value_or(QString());
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            return;
        }
        peakKb = std::max(peakKb, residentKb("VmHWM:") - before);
    }
    state.SetLabel(shown.toStdString());
    state.counters["requests"] = benchmark::Counter(
        double(ProbeCounters::shared().snapshot().value(toString(Probe::networkRequest))));
    state.counters["peakMemoryKb"] = benchmark::Counter(double(peakKb));
}

void stripeThirtyPages(benchmark::State &state)
{
    readAtPageCap(state, QStringLiteral("revenueStripe"), stripePage);
}

void resendThirtyPages(benchmark::State &state)
{
    readAtPageCap(state, QStringLiteral("analyticsResend"), resendPage);
}

void gitHubTwentyPages(benchmark::State &state)
{
    readAtPageCap(state, QStringLiteral("analyticsGitHub"), gitHubPage);
}

void stripeNetOfThreeThousand(benchmark::State &state)
{
    QJsonArray transactions;
    for (int page = 0; page < 30; ++page) {
        const QJsonArray data
            = QJsonDocument::fromJson(stripePage(page)).object().value(QStringLiteral("data")).toArray();
        for (const QJsonValue &transaction : data) {
            transactions.append(transaction);
        }
    }
    double net = 0;
    for (auto _ : state) {
        net = ProviderData::stripeNet(transactions, QStringLiteral("usd"));
        benchmark::DoNotOptimize(net);
    }
    state.counters["transactions"] = benchmark::Counter(double(transactions.size()));
}

} // namespace

BENCHMARK_CAPTURE(refreshHundredEndpointWidgets, serviceThread, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(refreshHundredEndpointWidgets, mainThread, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(stripeThirtyPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(resendThirtyPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(gitHubTwentyPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(stripeNetOfThreeThousand)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    HandlingTimeApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
