// Times the AI usage readers. Each HTTPS provider's whole fetch, from the credential to the
// value, against a loopback HTTPS server, with the requests it sends per refresh (Cursor team
// usage pages to its cap of 30). Then the Codex client with a fake tool (a small shell script):
// one full read, from starting the tool to the widget's value, and how long a read of a silent
// tool takes to end once it is cancelled.
// Run: build/benchmarks/usage_benchmark

#include "model/diagnostics/ProbeCounters.h"
#include "services/connection/Cancellation.h"
#include "services/connection/Keychain.h"
#include "services/usage/AIProvider.h"
#include "services/usage/CodexRPCRead.h"
#include "support/HttpsTestServer.h"
#include "support/MemoryCredentialStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/stat.h>

namespace {

// Made by main() while the application lives.
HttpsTestServer *usageServer = nullptr;
const QTemporaryDir *usageFolder = nullptr;

// Each page holds 100 events of 3 cents, 300 cents in all, and says that another page follows. The
// answer is the same for every page asked for, so a reader never meets a last page and stops only
// at its own cap.
QByteArray usageTeamPage()
{
    QJsonArray events;
    for (int index = 0; index < 100; ++index) {
        events.append(QJsonObject { { "chargedCents", 3 }, { "isTokenBasedCall", false } });
    }
    return QJsonDocument(QJsonObject { { "usageEvents", events },
                                       { "pagination", QJsonObject { { "hasNextPage", true } } } })
        .toJson(QJsonDocument::Compact);
}

// Looks the path up exactly, without a query. The map is built on the first call and kept, so the
// team page is serialised once and not for each of its requests.
QByteArray usageAnswer(const QByteArray &path)
{
    static const QMap<QByteArray, QByteArray> answers {
        { "/api/oauth/usage",
          R"({"five_hour":{"utilization":42,"resets_at":"2026-01-01T10:00:00Z"},"seven_day":{"utilization":10}})" },
        { "/zen/go/v1/usage",
          R"({"usage":{"rolling":{"percent":5},"weekly":{"percent":20},"monthly":{"percent":40}}})" },
        { "/api/monitor/usage/quota/limit",
          R"({"data":{"limits":[{"type":"TOKENS_LIMIT","percentage":20}]}})" },
        { "/copilot_internal/user",
          R"({"quota_snapshots":{"chat":{"unlimited":true},"premium":{"percent_remaining":80}}})" },
        { "/api/usage-summary", R"({"individualUsage":{"plan":{"totalPercentUsed":35}}})" },
        { "/teams/filtered-usage-events", usageTeamPage() },
        { "/v1/billing", R"({"creditUsagePercent":12})" },
    };
    // An unlisted path still gets a valid, empty JSON object, so a reader sees missing fields, not
    // a parse error.
    return answers.value(path, "{}");
}

// Reduces a read to whether it succeeded, so a failed one is counted and the loop goes on. The
// task is taken by value and so lives in this coroutine's frame until the read ends.
QCoro::Task<bool> usageFetched(QCoro::Task<RemoteValue> reading)
{
    try {
        co_await reading;
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

void providerFetch(benchmark::State &state, AIProvider::Case which)
{
    MemoryCredentialStore store;
    Keychain keychain(store);
    UsageContext context;
    context.keychain = &keychain;
    // Only scheme, host and port remain. All providers share this one server, and the request path
    // alone selects the answer.
    const QString base = usageServer->url(QString()).toString(QUrl::RemovePath);
    for (QString *host :
         { &context.hosts.claude, &context.hosts.openCode, &context.hosts.glm, &context.hosts.copilot,
           &context.hosts.cursorWeb, &context.hosts.cursorAPI, &context.hosts.grok }) {
        *host = base;
    }
    const AIProvider provider(which);
    const DockWidget widget { QUuid::createUuid(), QStringLiteral("usage"), QStringLiteral("Bench"), {} };
    // The account name is derived from the configured provider and its hosts, so the hosts must be
    // filled in before the key is saved.
    QCoro::waitFor(keychain.save(QStringLiteral("bench-key"),
                                 Keychain::account(provider.configured(widget, context.hosts))));

    // The counters are shared by the whole process. Resetting them here, after the set-up, leaves
    // only the requests of this run's loop.
    ProbeCounters::setEnabled(true);
    ProbeCounters::shared().reset();
    qint64 failed = 0;
    for (auto _ : state) {
        failed += QCoro::waitFor(usageFetched(provider.fetch(widget, context))) ? 0 : 1;
    }
    // The average divides by the iterations: 300 requests over 10 fetches are reported as 30. The
    // failures below stay a plain total for the run.
    const double requests = double(ProbeCounters::shared().snapshot().value(toString(Probe::networkRequest)));
    state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["failed"] = benchmark::Counter(double(failed));
}

// Writes the body as an executable shell script in the shared folder. A benchmark function may be
// entered several times, so an existing script of that name is overwritten.
QString usageTool(const char *name, const QByteArray &body)
{
    const QString path = usageFolder->filePath(QString::fromLatin1(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        ::chmod(QFile::encodeName(path).constData(), 0700);
    }
    return path;
}

void codexFullRead(benchmark::State &state)
{
    // The script takes one line, answers id 1, takes two more lines and answers id 2 with the
    // limits, then exits. A client that sent fewer than three lines would leave it blocked in a
    // read.
    const QString codex = usageTool("answering",
                                    R"(read -r l; echo '{"id":1}'; read -r l; read -r l
echo '{"id":2,"result":{"rateLimits":{"primary":{"usedPercent":25,"windowDurationMins":300},"secondary":{"usedPercent":10,"windowDurationMins":10080}}}}')");
    qint64 failed = 0;
    for (auto _ : state) {
        failed += QCoro::waitFor(usageFetched(CodexRPCRead::read(codex))) ? 0 : 1;
    }
    state.counters["failed"] = benchmark::Counter(double(failed));
}

// From the cancellation to the caller holding its outcome, for a tool that never answers.
void codexCancelLatency(benchmark::State &state)
{
    // With exec, sleep replaces the shell in the same process, so ending the tool leaves no child
    // behind.
    const QString codex = usageTool("silent", "read -r l; exec sleep 30");
    for (auto _ : state) {
        state.PauseTiming();
        const auto cancellation = std::make_shared<Cancellation>();
        // A QCoro task runs as soon as it is called, so the read is already under way while the
        // timing is paused.
        QCoro::Task<bool> reading = usageFetched(CodexRPCRead::read(codex, cancellation));
        // The tool has started and is waiting for its next line.
        QElapsedTimer settle;
        settle.start();
        // The read advances only while events are processed, and a call may return early when none
        // are pending, hence the loop up to 50 ms.
        while (settle.elapsed() < 50) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        state.ResumeTiming();
        cancellation->cancel();
        // Runs the event loop until the cancelled read has finished, so the tool's ending is timed
        // as far as the read waits for it.
        benchmark::DoNotOptimize(QCoro::waitFor(std::move(reading)));
    }
}

} // namespace

// Real time is used because a fetch mostly waits on sockets, which CPU time would not show.
BENCHMARK_CAPTURE(providerFetch, claude, AIProvider::claude)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(providerFetch, openCode, AIProvider::openCode)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(providerFetch, glm, AIProvider::glm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(providerFetch, copilot, AIProvider::copilot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(providerFetch, cursorPersonal, AIProvider::cursorPersonal)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(providerFetch, cursorTeamThirtyPages, AIProvider::cursorTeam)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(providerFetch, grok, AIProvider::grok)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(codexFullRead)->Unit(benchmark::kMillisecond)->UseRealTime();
// The count is fixed because the 50 ms settling is not timed: a count chosen from the short
// measured times could make the run very long.
BENCHMARK(codexCancelLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    HttpsTestServer server;
    server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &request) {
        // The query is cut off before the lookup, so requests that differ only in their parameters
        // get the same answer.
        socket.write(HttpsTestServer::answer(200, usageAnswer(request.path.split('?').constFirst())));
    });
    // Both pointers must be set before the benchmarks run. The server and the folder are locals of
    // main and outlive every run.
    usageServer = &server;
    const QTemporaryDir folder;
    usageFolder = &folder;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
