// Times the --network-diagnose mode's whole run (its four requests, the entry's 50 ms slices of
// the event loop and the printed report) against a loopback HTTPS server on a thread of its own
// that answers at once: the first run of the process apart (it loads the system's certificates),
// then repeated runs. Every answer closes its connection, so each run makes its four TLS
// connections anew, as the mode does. Peer: the same check awaited directly, without the slices
// and without printing.
// Run: build/benchmarks/network_check_benchmark

#include "services/diagnostics/NetworkCheck.h"
#include "ThreadedLoopback.h"
#include "support/HttpsTestServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSslSocket>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

QByteArray checkAnswer(const QByteArray &path)
{
    static const QMap<QByteArray, QByteArray> answers {
        { "/v2/rate/eur/usd", R"({"base":"EUR","quote":"USD","rate":1.0821,"date":"2026-09-10"})" },
        { "/v1/search", R"({"results":[{"name":"Chicago","latitude":41.85,"longitude":-87.65}]})" },
        { "/v1/forecast", R"({"current":{"time":"2026-09-10T11:00","temperature_2m":71.5,"weather_code":2},
            "daily":{"temperature_2m_max":[75.2],"temperature_2m_min":[60.4]}})" },
        { "/repos/python/cpython", R"({"full_name":"python/cpython","stargazers_count":67012})" },
    };
    return answers.value(path, "{}");
}


// Made by main() while the application lives.
const ThreadedLoopback *loopback = nullptr;

Diagnostics::NetworkCheck loopbackCheck()
{
    const QString base = loopback->server->url(QString()).toString(QUrl::RemovePath);
    Diagnostics::NetworkCheck check;
    check.hosts.frankfurterAPI = base;
    check.hosts.geocoding = base;
    check.hosts.forecast = base;
    check.hosts.githubAPI = base;
    return check;
}

// How many of the report's cases succeeded.
int successes(const QJsonArray &report)
{
    int count = 0;
    for (const QJsonValue &item : report) {
        count += item.toObject().value(QStringLiteral("success")).toBool() ? 1 : 0;
    }
    return count;
}

void runMode(benchmark::State &state)
{
    const Diagnostics::NetworkCheck check = loopbackCheck();
    qint64 printedReports = 0;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        Diagnostics::network(check, out);
        printedReports += out.data().contains("\"success\" : true") ? 1 : 0;
    }
    state.counters["reports"] = benchmark::Counter(double(printedReports));
}

void awaitCheck(benchmark::State &state)
{
    const Diagnostics::NetworkCheck check = loopbackCheck();
    qint64 succeeded = 0;
    for (auto _ : state) {
        succeeded += successes(QCoro::waitFor(Diagnostics::networkReport(check, {})));
    }
    state.counters["successes"] = benchmark::Counter(double(succeeded), benchmark::Counter::kAvgIterations);
}

} // namespace

// The first run in the process, then runs that find the certificates loaded.
BENCHMARK(runMode)
    ->Name("BM_NetworkDiagnoseFirstRun")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(runMode)->Name("BM_NetworkDiagnose")->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(awaitCheck)
    ->Name("BM_PeerCheckAwaited")
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const ThreadedLoopback server(
        [](const HttpsTestServer::Request &request) { return checkAnswer(request.path.split('?').constFirst()); });
    loopback = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    loopback = nullptr;
    return 0;
}
