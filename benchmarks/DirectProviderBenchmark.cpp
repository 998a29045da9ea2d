// Times each direct provider's full fetch against a loopback HTTPS server on a thread of its own
// that holds every answer for a fixed delay, like a service across the network: the wall time
// until the value is in and the requests it took (the Dodo ledger and the Dropbox listing read
// their 20 full pages, Gmail its 8 latest messages, Twelve Data a watchlist of 12). Then the
// decoding alone of the largest answers: 20 full pages of ledger entries and of folder entries.
// Last, Shopify's statistics: folding 5,000 orders into a week and its previous week, and
// decoding a 30-day sales report, each with the growth of the process's peak memory.
// Run: build/benchmarks/direct_provider_benchmark

#include "model/diagnostics/ProbeCounters.h"
#include "services/connection/Keychain.h"
#include "services/direct/DirectProvider.h"
#include "services/direct/DirectReaders.h"
#include "services/direct/OrderSummary.h"
#include "services/direct/ShopifyAnalyticsReport.h"
#include "ThreadedLoopback.h"
#include "support/HttpsTestServer.h"
#include "support/MemoryCredentialStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Times provider code against canned JSON, over HTTPS and in memory. main() starts the loopback
// server and publishes it through benchLoopback before any benchmark runs; fullFetch() points the
// provider hosts there, stores a key and blocks on one fetch per iteration, while benchAnswer()
// picks the body by path. The remaining benchmarks build their inputs before the timed loop and
// need no server. The delay applies per request, so 20 requests that wait for each other take at
// least about 400 ms, while overlapping ones share the wait.
constexpr int answerDelayMs = 20;

QByteArray benchJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Every third entry from index 0 is a refund and not a credit: 100 entries give 34 refunds and 66
// payments, with amounts from 1250 to 1349.
QJsonArray ledgerEntries(int count)
{
    QJsonArray items;
    for (int index = 0; index < count; ++index) {
        items.append(QJsonObject { { "currency", "USD" },
                                   { "event_type", index % 3 == 0 ? "refund" : "payment" },
                                   { "is_credit", index % 3 != 0 },
                                   { "amount", 1250 + index } });
    }
    return items;
}

// Every tenth entry from index 0 is a folder, so 100 entries hold 10 folders and 90 files.
// Numbering restarts with each call, so pages served separately repeat the same ids.
QJsonArray folderEntries(int count)
{
    QJsonArray entries;
    for (int index = 0; index < count; ++index) {
        const QString id = QStringLiteral("id:%1").arg(index);
        // The joined path is wrapped in QString because, where QStringBuilder is enabled, + yields
        // a builder object that does not convert to a JSON value in one implicit step.
        entries.append(QJsonObject { { ".tag", index % 10 == 0 ? "folder" : "file" },
                                     { "id", id },
                                     { "name", id },
                                     { "path_display", QString(QStringLiteral("/Reports/") + id) } });
    }
    return entries;
}

// The answer of each path a provider asks for; the paged ones always have more.
QByteArray benchAnswer(const QByteArray &path)
{
    // Built once, on the first request, so later answers cost a lookup instead of making JSON. The
    // keys hold no query, so the ledger returns the same 100 entries whichever page is asked for.
    static const QMap<QByteArray, QByteArray> answers {
        { "/v1/metrics/", R"({"totals":{"net_revenue":123456},"periods":[{"net_revenue":100}]})" },
        { "/balances/ledger", benchJson({ { "items", ledgerEntries(100) } }) },
        { "/analytics", R"({"clicks":1200,"leads":30,"sales":4})" },
        { "/a.org.json", R"({"visitors":800,"pageviews":2000,"histogram":[{"visitors":100}]})" },
        { "/api/v1/analytics/overview",
          R"({"status":"success","data":[{"visitors":7,"pageviews":8,"sessions":9}]})" },
        { "/api/v1/analytics/timeseries", R"({"data":[{"visitors":1},{"visitors":2},{"visitors":3}]})" },
        { "/youtube/v3/channels",
          R"({"items":[{"statistics":{"subscriberCount":5,"viewCount":6,"videoCount":7}}]})" },
        { "/2/users/by/username/hal",
          R"({"data":{"name":"Hal","public_metrics":{"followers_count":1,"following_count":2,"tweet_count":3}}})" },
        { "/v2/user/info/",
          R"({"error":{"code":"ok"},"data":{"user":{"display_name":"h","follower_count":1,"likes_count":2,"video_count":3}}})" },
        { "/gmail/v1/users/me/labels/INBOX", R"({"messagesUnread":2,"messagesTotal":30})" },
        { "/gmail/v1/users/me/messages",
          R"({"messages":[{"id":"m1"},{"id":"m2"},{"id":"m3"},{"id":"m4"},{"id":"m5"},{"id":"m6"},{"id":"m7"},{"id":"m8"}]})" },
        { "/2/files/list_folder",
          benchJson({ { "entries", folderEntries(100) }, { "has_more", true }, { "cursor", "c0" } }) },
        { "/ha/api/states/sensor.t", R"({"entity_id":"sensor.t","state":"21.5"})" },
        { "/quote",
          R"({"close":189.98,"percent_change":1.2,"currency":"USD","name":"Apple","exchange":"NASDAQ"})" },
        { "/time_series", R"({"values":[{"close":3},{"close":2},{"close":1}]})" },
    };
    // The trailing slash keeps the message list itself out of this branch: that path is found in
    // the table, and its ids m1 to m8 then all get these same headers.
    if (path.startsWith("/gmail/v1/users/me/messages/")) {
        return R"({"payload":{"headers":[{"name":"Subject","value":"Hello"},{"name":"From","value":"Ann"}]}})";
    }
    if (path == "/2/files/list_folder/continue") {
        // Static, so the count runs on across fetches and benchmarks: after c0 from the first page
        // come c1, c2 and so on, and no continuation repeats an earlier cursor.
        static int cursor = 0;
        return benchJson({ { "entries", folderEntries(100) },
                           { "has_more", true },
                           { "cursor", QStringLiteral("c%1").arg(++cursor) } });
    }
    // A path without an entry gets an empty object, still sent with status 200, so a mistyped key
    // shows up as missing data and not as an HTTP error.
    return answers.value(path, "{}");
}


// Made by main() while the application lives.
const ThreadedLoopback *benchLoopback = nullptr;

// Turns a thrown error into false, so one failed fetch is counted and the run goes on. The value
// itself is dropped: true means only that nothing was thrown. Taking the task by value keeps it
// alive in this coroutine's frame while it is awaited.
QCoro::Task<bool> benchFetched(QCoro::Task<RemoteValue> reading)
{
    try {
        co_await reading;
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

// Runs one provider's whole fetch per iteration. The options come by value because the server
// entry may be rewritten below.
void fullFetch(benchmark::State &state, const char *kind, QMap<QString, QString> options)
{
    const ThreadedLoopback &loopback = *benchLoopback;
    MemoryCredentialStore store;
    Keychain keychain(store);
    // Without a path, the base can be followed directly by each service's own path, which is what
    // benchAnswer() matches on.
    const QString base = loopback.server->url(QString()).toString(QUrl::RemovePath);
    DirectContext context;
    context.keychain = &keychain;
    // All these services share one address, so the path alone tells their requests apart; two
    // providers using the same path would get the same answer.
    for (QString *host :
         { &context.hosts.polar, &context.hosts.dodoPayments, &context.hosts.dub,
           &context.hosts.simpleAnalytics, &context.hosts.dataFast, &context.hosts.youTube, &context.hosts.x,
           &context.hosts.tikTok, &context.hosts.gmail, &context.hosts.dropbox, &context.hosts.twelveData }) {
        *host = base;
    }
    // This server address is a widget option, not one of the hosts above, and is known only once
    // the loopback runs. With /ha added, the entity sensor.t is answered under
    // /ha/api/states/sensor.t.
    if (options.contains(QStringLiteral("server"))) {
        options.insert(QStringLiteral("server"), base + QStringLiteral("/ha"));
    }
    const DockWidget widget { QUuid::createUuid(), QString::fromLatin1(kind), QStringLiteral("Bench"),
                              options };
    // The result is dereferenced without a check, so each kind registered below has to be one that
    // match() knows.
    const DirectProvider provider = *DirectProvider::match(widget.kind);
    // The account is derived from the configured widget and the hosts, so both must be final
    // before the key is saved; changing them afterwards could file the key under another account
    // than the fetch looks up.
    QCoro::waitFor(keychain.save(QStringLiteral("bench-key"),
                                 Keychain::account(provider.configured(widget, context.hosts))));

    ProbeCounters::setEnabled(true);
    // The library may call this function several times with growing iteration counts; resetting
    // here keeps the requests of an earlier call out of this one.
    ProbeCounters::shared().reset();
    qint64 failed = 0;
    for (auto _ : state) {
        failed += QCoro::waitFor(benchFetched(provider.fetch(widget, context))) ? 0 : 1;
    }
    const double requests = double(ProbeCounters::shared().snapshot().value(toString(Probe::networkRequest)));
    // The counter covers the whole loop and is divided by the iterations: 200 requests in 10
    // iterations show as 20. The failures below stay a plain total, so even a single one is
    // visible.
    state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["failed"] = benchmark::Counter(double(failed));
}

void decodeTwentyLedgerPages(benchmark::State &state)
{
    // Sized from the reader's own limits, so the input follows if the cap or page size changes.
    const QJsonArray entries = ledgerEntries(DirectReaders::pageCap * DirectReaders::pageSize);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DirectReaders::dodoValue(entries, QStringLiteral("USD"), true, now));
    }
}

void decodeTwentyFolderPages(benchmark::State &state)
{
    // One call makes all the entries, so the ids are unique across the listing, unlike those of
    // the served pages.
    const QJsonObject listing { { "entries",
                                  folderEntries(DirectReaders::pageCap * DirectReaders::pageSize) } };
    const DockWidget widget { QUuid::createUuid(), QStringLiteral("dropbox"), QStringLiteral("Bench"), {} };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DirectProvider(DirectProvider::dropbox).decode(listing, widget, now));
    }
}

// Linux reports this in KiB, and as a high-water mark it never falls. Growth is therefore counted
// only above the highest peak so far: work that fits under an earlier benchmark's peak shows 0.
long peakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The growth of the process's peak from before the inputs are made: inputs and work together.
void aggregateFiveThousandOrders(benchmark::State &state)
{
    const long before = peakKiB();
    // Fixed dates keep the work the same on whatever day it runs. From the start of 4 March to
    // noon on 10 March is seven calendar days, the last one partial.
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), zone);
    const QDateTime start = QDate(2026, 3, 4).startOfDay(zone);
    QList<OrderMetric> orders;
    // Reserving avoids regrowing the list, whose old and new buffers would briefly coexist and
    // raise the measured peak.
    orders.reserve(5000);
    // At 241 seconds apart, the last order lies 4,999 × 241 s, about 13.9 days, before now: on 24
    // February, shortly before the earlier week starts on 25 February.
    for (int index = 0; index < 5000; ++index) {
        // Newest first over fourteen days, as the pages deliver them.
        orders.append(OrderMetric { QStringLiteral("gid://shopify/Order/%1").arg(index),
                                    now.addSecs(-qint64(index) * 241), 19.9 + index % 50,
                                    QStringLiteral("EUR") });
    }
    for (auto _ : state) {
        // Both calls scan the same full list. The second moves start and now back together, so the
        // earlier week also ends at noon on its seventh day, 3 March.
        benchmark::DoNotOptimize(OrderSummary::aggregate(orders, start, now, 7, zone, QStringLiteral("EUR")));
        benchmark::DoNotOptimize(OrderSummary::aggregate(orders, start.addDays(-7), now.addDays(-7), 7, zone,
                                                         QStringLiteral("EUR")));
    }
    state.counters["peakGrowthKiB"] = benchmark::Counter(double(peakKiB() - before));
}

void decodeThirtyDayReport(benchmark::State &state)
{
    const long before = peakKiB();
    // Chile moves its clocks forward in early September, so days counted back from 20 September
    // cross a clock change.
    const QTimeZone zone("America/Santiago");
    const ShopifyReportPeriod period(30, QDateTime(QDate(2026, 9, 20), QTime(12, 0), zone), zone);
    QJsonArray days;
    // Taking the days from the period itself gives the trend exactly one row for each date that
    // decode() is handed.
    for (const QString &date : period.dates) {
        days.append(QJsonObject { { "day", date }, { "total_sales", QStringLiteral("1234.56") } });
    }
    // Shapes one report table: the column names are listed apart from the rows, which are objects
    // keyed by those names. The empty parseErrors marks a query that was accepted.
    const auto table = [](const QStringList &names, const QJsonArray &rows) {
        QJsonArray columns;
        for (const QString &name : names) {
            columns.append(QJsonObject { { "name", name }, { "dataType", "MONEY" } });
        }
        return QJsonObject { { "parseErrors", QJsonArray() },
                             { "tableData", QJsonObject { { "columns", columns }, { "rows", rows } } } };
    };
    // The totals agree with the trend: 30 days of 1234.56 make 37036.80, less 1036.80 in returns
    // leaves 36000.00, and 37036.80 over 1234 orders is about 30.01.
    const QJsonObject summaryRow { { "total_sales", "37036.80" },
                                   { "net_sales", "36000.00" },
                                   { "returns", "-1036.80" },
                                   { "orders", 1234 },
                                   { "average_order_value", "30.01" } };
    const QJsonObject answer {
        { "data",
          QJsonObject { { "summary",
                          table({ "total_sales", "net_sales", "returns", "orders", "average_order_value" },
                                { summaryRow }) },
                        { "trend", table({ "day", "total_sales" }, days) } } }
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShopifyAnalyticsReport::decode(answer, period));
    }
    state.counters["peakGrowthKiB"] = benchmark::Counter(double(peakKiB() - before));
}

} // namespace

using BenchOptions = QMap<QString, QString>;
// Real time is used for the fetches because the main thread mostly waits for answers; its CPU time
// would leave out the delay.
BENCHMARK_CAPTURE(fullFetch, polar, "revenuePolar", BenchOptions {})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fullFetch, dodoTwentyPages, "revenueDodoPayments", BenchOptions {})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fullFetch, dub, "analyticsDubOverview", BenchOptions {})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The site becomes part of the path, so it has to match the /a.org.json key in benchAnswer().
BENCHMARK_CAPTURE(fullFetch, simpleAnalytics, "analyticsSimpleAnalytics",
                  BenchOptions { { "site", "a.org" } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fullFetch, dataFastChart, "analyticsDataFastChart", BenchOptions {})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fullFetch, youTube, "socialYouTube", BenchOptions { { "channel", "@hal" } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fullFetch, x, "socialTwitter", BenchOptions { { "username", "hal" } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fullFetch, tikTok, "socialTikTok", BenchOptions {})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fullFetch, gmailLatest, "gmailLatest", BenchOptions {})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fullFetch, dropboxTwentyPages, "dropbox", BenchOptions {})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The server key must be present for fullFetch() to fill in the loopback address; the value given
// here is replaced.
BENCHMARK_CAPTURE(fullFetch, homeAssistant, "homeAssistant",
                  BenchOptions { { "server", "" }, { "entity", "sensor.t" } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fullFetch, stockChart, "stockChart", BenchOptions {})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(fullFetch, watchlistOfTwelve, "stockWatchlist",
                  BenchOptions { { "symbols", "A,B,C,D,E,F,G,H,I,J,K,L" } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The benchmarks from here on compute without waiting, so the default CPU time fits them.
BENCHMARK(decodeTwentyLedgerPages)->Unit(benchmark::kMicrosecond);
BENCHMARK(decodeTwentyFolderPages)->Unit(benchmark::kMicrosecond);
BENCHMARK(aggregateFiveThousandOrders)->Unit(benchmark::kMicrosecond);
BENCHMARK(decodeThirtyDayReport)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Created first, since the timers, sockets and blocking waits need an application, and
    // destroyed last, after the loopback.
    QCoreApplication application(argc, argv);
    // Each answer comes after the delay, as a real service's would.
    const ThreadedLoopback loopback([](HttpsTestServer &server, QSslSocket &socket, const HttpsTestServer::Request &request) {
        // The query is cut off because the answers are keyed by bare path.
        const QByteArray body = benchAnswer(request.path.split('?').constFirst());
        // A timer holds the answer without blocking the server's thread, so delays of parallel
        // requests overlap. The server as context drops the timer if it is destroyed, and the
        // QPointer turns null if the client's socket goes away first.
        QTimer::singleShot(answerDelayMs, &server, [peer = QPointer<QSslSocket>(&socket), body] {
            if (peer) {
                peer->write(HttpsTestServer::answer(200, body));
            }
        });
    });
    // The benchmarks are registered before main() starts and cannot be handed the server, so they
    // reach it through this pointer, valid until main() returns.
    benchLoopback = &loopback;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
