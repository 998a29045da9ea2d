/*
 * Drives AIProvider::fetch() against a local HTTPS server and checks both ends: the requests that
 * arrive and the reading or failure that comes back. A test queues answers in m_answers, the
 * handler set in init() hands them out in order, and the fetch() helper saves the credential,
 * fills a UsageContext and returns the provider's task, which QCoro::waitFor() runs to its end.
 * The server keeps its requests for the whole run, so init() notes their number and sent() returns
 * what came later. Time is taken from m_clock, which moves when a test advances it.
 */
#include "model/common/DomainError.h"
#include "model/diagnostics/ProbeCounters.h"
#include "services/connection/Cancellation.h"
#include "services/connection/Keychain.h"
#include "services/connection/ServiceHTTPError.h"
#include "services/usage/AIProvider.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentialStore.h"
#include "support/ReadingOutcome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSslSocket>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Request headers by their lower-case names; an empty value: the header is not sent.
using UsageHeaders = QMap<QByteArray, QByteArray>;

namespace {

// A page of `count` team events of 1 cent and 10 tokens each.
QByteArray teamPage(int count, bool more)
{
    // The tokens of an event are 1 + 2 + 3 + 4 = 10, so a page of 100 adds 100 cents, or $1.00,
    // and 1,000 tokens.
    QJsonArray events;
    for (int index = 0; index < count; ++index) {
        events.append(QJsonObject { { "chargedCents", 1 },
                                    { "isTokenBasedCall", true },
                                    { "tokenUsage",
                                      QJsonObject { { "inputTokens", 1 },
                                                    { "outputTokens", 2 },
                                                    { "cacheReadTokens", 3 },
                                                    { "cacheWriteTokens", 4 } } } });
    }
    return QJsonDocument(QJsonObject { { "usageEvents", events },
                                       { "pagination", QJsonObject { { "hasNextPage", more } } } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

class AIProviderFetchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        // Expected texts such as 30,000 group digits the American way. The default locale is fixed
        // so that the machine's own settings do not change them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        // Runs before each test function and each data row, so answers left over from one do not
        // reach the next.
        m_answers.clear();
        m_stall = false;
        // Marks where the requests of the coming test begin in the server's growing list.
        m_sent = m_server.requests().size();
        // A new object each time, so that the cancellation in stopsPagingOnceCancelled() does not
        // reach later tests.
        m_cancellation = std::make_shared<Cancellation>();
        // Set anew each time, which also undoes the handler that stopsPagingOnceCancelled()
        // installs.
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &) {
            // Returning without writing leaves the request unanswered, which plays a silent
            // service.
            if (m_stall) {
                return;
            }
            // With no answer queued, an unexpected extra request still gets an empty object and
            // then shows up in the count of sent().
            const QByteArray body = m_answers.isEmpty() ? QByteArray("{}") : m_answers.takeFirst();
            // An entry that begins with HTTP/ goes out as it is, with its own status; any other is
            // a body and gets a 200 around it.
            socket.write(body.startsWith("HTTP/") ? body : HttpsTestServer::answer(200, body));
        });
    }

    // What each provider sends: its credential where the service expects it, and nothing else.
    void sendsTheProvidersRequest_data()
    {
        // The provider by its case.
        QTest::addColumn<int>("provider");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<UsageHeaders>("headers");
        QTest::addColumn<QString>("headline");
        // The service reports the used share and the headline shows what is left: 100 - 42 = 58.
        QTest::newRow("claude") << int(AIProvider::claude) << R"({"five_hour":{"utilization":42}})"_ba
                                << "/api/oauth/usage"_ba
                                << UsageHeaders { { "authorization", "Bearer key-1" },
                                                  { "anthropic-beta", "oauth-2025-04-20" } }
                                << u"58%"_s;
        // The empty authorization entry checks that the token travels in its own header and not
        // there as well.
        QTest::newRow("grok") << int(AIProvider::grok) << R"({"creditUsagePercent":30})"_ba
                              << "/v1/billing?format=credits"_ba
                              << UsageHeaders { { "authorization", QByteArray() },
                                                { "x-xai-token-auth", "key-1" } }
                              << u"70%"_s;
        // The credential is the bare value; the provider puts the cookie's name in front of it.
        QTest::newRow("cursor personal")
            << int(AIProvider::cursorPersonal) << R"({"individualUsage":{"plan":{"totalPercentUsed":10}}})"_ba
            << "/api/usage-summary"_ba
            << UsageHeaders { { "authorization", QByteArray() },
                              { "cookie", "WorkosCursorSessionToken=key-1" } }
            << u"90%"_s;
        // This service reports the remaining share, so 75 stays 75% where the other rows subtract
        // from 100.
        QTest::newRow("copilot") << int(AIProvider::copilot)
                                 << R"({"quota_snapshots":{"chat":{"percent_remaining":75}}})"_ba
                                 << "/copilot_internal/user"_ba
                                 << UsageHeaders { { "authorization", "Bearer key-1" } } << u"75%"_s;
        QTest::newRow("openCode") << int(AIProvider::openCode) << R"({"usage":{"rolling":{"percent":5}}})"_ba
                                  << "/zen/go/v1/usage"_ba
                                  << UsageHeaders { { "authorization", "Bearer key-1" } } << u"95%"_s;
    }
    void sendsTheProvidersRequest()
    {
        QFETCH(int, provider);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, path);
        QFETCH(UsageHeaders, headers);
        QFETCH(QString, headline);
        m_answers = { answer };
        // The outcome carries a failure as text, which is empty on success, so one comparison
        // covers both cases.
        const ReadingOutcome outcome
            = QCoro::waitFor(readingOutcome(fetch(AIProvider::Case(provider), u"key-1"_s)));
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, headline);
        QCOMPARE(sent().size(), 1);
        // Copied while the list returned by sent() still exists; a reference into it would be left
        // dangling.
        const HttpsTestServer::Request request = sent().constFirst();
        QCOMPARE(request.method, "GET"_ba);
        QCOMPARE(request.path, path);
        for (auto header = headers.cbegin(); header != headers.cend(); ++header) {
            // A header that did not arrive gives an empty value here, which is what the empty
            // entries in the table match.
            QCOMPARE(request.headers.value(header.key()), header.value());
        }
        QCOMPARE(request.headers.value("user-agent"), "Halvorn/0.2"_ba);
    }

    // A Z.ai widget set to the China region asks the China host, with the credential saved for
    // that host; the global host is not even reachable here.
    void chinaRegionReachesTheChinaHost()
    {
        UsageHosts hosts = loopbackHosts();
        // glmChina still points at the test server. A request to the global host would fail to
        // connect, and failure would not be empty.
        hosts.glm = u"https://localhost:1"_s;
        m_answers = { R"({"data":{"limits":[{"type":"TOKENS_LIMIT","percentage":20}]}})" };
        const ReadingOutcome outcome = QCoro::waitFor(
            readingOutcome(fetch(AIProvider::glm, u"key-1"_s, { { u"region"_s, u"china"_s } }, hosts)));
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, u"80%"_s);
        QCOMPARE(sent().size(), 1);
        QCOMPARE(sent().constFirst().path, "/api/monitor/usage/quota/limit"_ba);
    }

    // A credential that could not be sent as it stands is refused before anything goes out.
    void refusesAnUnusableCredential_data()
    {
        // The provider by its case.
        QTest::addColumn<int>("provider");
        QTest::addColumn<std::optional<QString>>("credential");
        QTest::addColumn<QString>("failure");
        const QString claude = u"Add a valid claude code oauth access token in Connection Settings."_s;
        QTest::newRow("none stored") << int(AIProvider::claude) << std::optional<QString>() << claude;
        QTest::newRow("empty") << int(AIProvider::claude) << std::optional<QString>(u""_s) << claude;
        QTest::newRow("spaces") << int(AIProvider::claude) << std::optional<QString>(u"   "_s) << claude;
        QTest::newRow("space inside")
            << int(AIProvider::claude) << std::optional<QString>(u"a b"_s) << claude;
        // The line feed is not trimmed off: the credential is refused, not repaired.
        QTest::newRow("line feed at end")
            << int(AIProvider::claude) << std::optional<QString>(u"ab\n"_s) << claude;
        // U+00A0 is not the ASCII space, so a check for that character alone would let it through.
        QTest::newRow("no-break space")
            << int(AIProvider::claude) << std::optional<QString>(u"ab\u00a0"_s) << claude;
        QTest::newRow("coding plan") << int(AIProvider::openCode) << std::optional<QString>()
                                     << u"Add a valid coding plan api key in Connection Settings."_s;
        QTest::newRow("glm") << int(AIProvider::glm) << std::optional<QString>()
                             << u"Add a valid coding plan api key in Connection Settings."_s;
        QTest::newRow("copilot") << int(AIProvider::copilot) << std::optional<QString>()
                                 << u"Add a valid github token with copilot access in Connection Settings."_s;
        QTest::newRow("cursor") << int(AIProvider::cursorPersonal) << std::optional<QString>()
                                << u"Add a valid workoscursorsessiontoken value in Connection Settings."_s;
        QTest::newRow("team") << int(AIProvider::cursorTeam) << std::optional<QString>()
                              << u"Add a valid cursor team admin api key in Connection Settings."_s;
        QTest::newRow("grok") << int(AIProvider::grok) << std::optional<QString>()
                              << u"Add a valid grok cli access token in Connection Settings."_s;
        // Something was entered here, but it is the whole cookie line, so the message says what to
        // enter instead of asking for a credential to be added.
        QTest::newRow("whole cookie line")
            << int(AIProvider::cursorPersonal)
            << std::optional<QString>(u"WorkosCursorSessionToken=abc;other=1"_s)
            << u"Enter only the Cursor session token value."_s;
    }
    void refusesAnUnusableCredential()
    {
        QFETCH(int, provider);
        QFETCH(std::optional<QString>, credential);
        QFETCH(QString, failure);
        const ReadingOutcome outcome
            = QCoro::waitFor(readingOutcome(fetch(AIProvider::Case(provider), credential)));
        QCOMPARE(outcome.failure, failure);
        // The message alone would not show that nothing was sent; the count does.
        QCOMPARE(sent().size(), 0);
    }

    void reportsTheServicesFailures()
    {
        // A full answer with its own status, so the handler passes the 401 on instead of wrapping
        // it in a 200.
        m_answers = { HttpsTestServer::answer(401, "{}") };
        const ReadingOutcome rejected = QCoro::waitFor(readingOutcome(fetch(AIProvider::claude, u"k"_s)));
        QCOMPARE(rejected.status, 401);
        QCOMPARE(rejected.failure, ServiceHTTPError::description(401, std::nullopt));

        m_stall = true;
        // The task starts at once and is kept while the test goes on. Waiting for it here would
        // hang, since no answer comes and the clock stands still.
        QCoro::Task<ReadingOutcome> stalled = readingOutcome(fetch(AIProvider::grok, u"k"_s));
        // The rejected request above counts too, hence 2. Waiting for the arrival makes the 20
        // seconds pass while the request is open.
        QTRY_COMPARE(sent().size(), 2);
        m_clock.advance(20s);
        QCOMPARE(QCoro::waitFor(std::move(stalled)).failure,
                 u"The service did not respond within 20 seconds."_s);
    }

    void pagesTeamUsageToTheCap()
    {
        // One page more than the cap of 30, each saying that another follows, so it is the cap
        // that ends the paging and not a lack of answers.
        for (int page = 0; page < 31; ++page) {
            m_answers.append(teamPage(100, true));
        }
        // The counters are shared by the whole process. The reset drops what was counted before,
        // so the 30 below belongs to this fetch.
        ProbeCounters::setEnabled(true);
        ProbeCounters::shared().reset();
        const ReadingOutcome outcome
            = QCoro::waitFor(readingOutcome(fetch(AIProvider::cursorTeam, u"team-key"_s)));
        QCOMPARE(ProbeCounters::shared().snapshot().value(toString(Probe::networkRequest)), 30);
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(sent().size(), 30);
        // 30 pages of 100 events at 1 cent make 3,000 cents. The total is marked partial because
        // page 30 still announced another.
        QCOMPARE(outcome.value.value, u"Partial · $30.00"_s);
        QCOMPARE(outcome.value.detail, u"More than 3,000 events; this is not a complete period."_s);
        // 3,000 events of 10 tokens each. The request count is shown without a separator, the
        // token count with one.
        QCOMPARE(outcome.value.metrics,
                 (QList<ServiceMetric> { { u"Requests"_s, u"3000"_s }, { u"Tokens"_s, u"30,000"_s } }));
        // Nothing advances m_clock during the fetch, so its present time is also the time the
        // fetch saw.
        const qint64 end = m_clock.now().toMSecsSinceEpoch();
        // Kept in a variable so that the references taken in the loop stay valid.
        const QList<HttpsTestServer::Request> requests = sent();
        for (int page = 0; page < 30; ++page) {
            const HttpsTestServer::Request &request = requests.at(page);
            QCOMPARE(request.method, "POST"_ba);
            // Basic authentication with the key as user name and an empty password, hence the
            // colon at the end.
            QCOMPARE(request.headers.value("authorization"), "Basic " + "team-key:"_ba.toBase64());
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            QCOMPARE(body.value("page").toInteger(), page + 1);
            QCOMPARE(body.value("pageSize").toInteger(), 100);
            // The end is the same on each page; a period that moved between requests could shift
            // events from one page to another.
            QCOMPARE(body.value("endDate").toInteger(), end);
            // 30 days in milliseconds: 30 x 86,400,000 = 2,592,000,000.
            QCOMPARE(body.value("startDate").toInteger(), end - 2'592'000'000);
        }
    }

    void totalsTeamUsage_data()
    {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("requests");
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QString>("failure");
        QTest::newRow("empty")
            << QList<QByteArray> { R"({"usageEvents":[],"pagination":{"hasNextPage":false}})" } << u"$0.00"_s
            << u"0"_s << u"0"_s << QString();
        QTest::newRow("two pages") << QList<QByteArray> { teamPage(100, true), teamPage(100, false) }
                                   << u"$2.00"_s << u"200"_s << u"2,000"_s << QString();
        // 250 + 1 = 251 cents, the second charge being given as text. The first event counts as a
        // request, but as it is not token based its 5 input tokens are left out and its other
        // counts may be missing. Tokens are 10 + 20 + 30 + 40 = 100.
        QTest::newRow("charge without tokens")
            << QList<QByteArray> { R"({"usageEvents":[{"chargedCents":250,"isTokenBasedCall":false,
                                      "tokenUsage":{"inputTokens":5}},
                                      {"chargedCents":"1","isTokenBasedCall":true,"tokenUsage":{"inputTokens":10,
                                      "outputTokens":20,"cacheReadTokens":30,"cacheWriteTokens":40}}],
                                      "pagination":{"hasNextPage":false}})" }
            << u"$2.51"_s << u"2"_s << u"100"_s << QString();
        // 2 + 0.5 = 2.5 lies halfway and goes to 2; rounding halves up would give 3.
        QTest::newRow("half a token to the even neighbour")
            << QList<QByteArray> { R"({"usageEvents":[{"chargedCents":1,"isTokenBasedCall":true,
                                      "tokenUsage":{"inputTokens":2,"outputTokens":0.5,"cacheReadTokens":0,
                                      "cacheWriteTokens":0}}],"pagination":{"hasNextPage":false}})" }
            << u"$0.01"_s << u"1"_s << u"2"_s << QString();
        // In a token based event one missing count fails the whole reading instead of counting as
        // 0.
        QTest::newRow("token count missing")
            << QList<QByteArray> { R"({"usageEvents":[{"chargedCents":1,"isTokenBasedCall":true,
                                      "tokenUsage":{"inputTokens":10,"outputTokens":20,"cacheReadTokens":30}}],
                                      "pagination":{"hasNextPage":false}})" }
            << QString() << QString() << QString()
            << u"Metric field 'tokenUsage.cacheWriteTokens' was not returned."_s;
        QTest::newRow("no pagination")
            << QList<QByteArray> { R"({"usageEvents":[]})" } << QString() << QString() << QString()
            << u"Cursor did not return paginated team usage."_s;
        // A 1 is not taken for true; hasNextPage has to be a JSON boolean.
        QTest::newRow("next page as number")
            << QList<QByteArray> { R"({"usageEvents":[],"pagination":{"hasNextPage":1}})" } << QString()
            << QString() << QString() << u"Cursor did not return paginated team usage."_s;
        // The reverse case: true must not pass as a charge of 1 cent.
        QTest::newRow("boolean charge") << QList<
            QByteArray> { R"({"usageEvents":[{"chargedCents":true}],"pagination":{"hasNextPage":false}})" }
                                        << QString() << QString() << QString()
                                        << u"A boolean cannot be used as a metric count."_s;
    }
    void totalsTeamUsage()
    {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(QString, value);
        QFETCH(QString, requests);
        QFETCH(QString, tokens);
        QFETCH(QString, failure);
        m_answers = pages;
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(fetch(AIProvider::cursorTeam, u"k"_s)));
        QCOMPARE(outcome.failure, failure);
        // Holds for the failing rows too: they queue one page and fail after reading it.
        QCOMPARE(sent().size(), pages.size());
        if (failure.isEmpty()) {
            QCOMPARE(outcome.value.value, value);
            QCOMPARE(outcome.value.subtitle, u"Team usage · 30 days"_s);
            QCOMPARE(outcome.value.metrics,
                     (QList<ServiceMetric> { { u"Requests"_s, requests }, { u"Tokens"_s, tokens } }));
        }
    }

    void stopsPagingOnceCancelled()
    {
        // Five pages are ready, so a fetch that ignored the cancellation would go on and be seen
        // in the count.
        for (int page = 0; page < 5; ++page) {
            m_answers.append(teamPage(1, true));
        }
        // Cancels while the first request is being answered, then sends a valid page that
        // announces more. The fetch has no other cause to stop than the cancellation.
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &) {
            m_cancellation->cancel();
            socket.write(HttpsTestServer::answer(200, m_answers.takeFirst()));
        });
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(fetch(AIProvider::cursorTeam, u"k"_s)));
        QVERIFY(outcome.cancelled);
        QCOMPARE(sent().size(), 1);
    }

private:
    UsageHosts loopbackHosts() const
    {
        // The path is removed because the providers add their own, such as /api/oauth/usage.
        const QString base = m_server.url(QString()).toString(QUrl::RemovePath);
        UsageHosts hosts;
        // A host added to UsageHosts has to be listed here too, or it keeps its default instead of
        // the test server.
        for (QString *host : { &hosts.claude, &hosts.openCode, &hosts.glm, &hosts.glmChina, &hosts.copilot,
                               &hosts.cursorWeb, &hosts.cursorAPI, &hosts.grok }) {
            *host = base;
        }
        return hosts;
    }

    QCoro::Task<RemoteValue> fetch(AIProvider::Case provider, std::optional<QString> credential,
                                   QMap<QString, QString> options = {},
                                   std::optional<UsageHosts> hosts = std::nullopt)
    {
        UsageContext context;
        context.keychain = &m_keychain;
        context.hosts = hosts.value_or(loopbackHosts());
        context.clock = &m_clock;
        // Shared with the test, so cancelling it reaches a fetch that is under way.
        context.cancellation = m_cancellation;
        const DockWidget widget { QUuid::createUuid(), u"usage"_s, u"Usage"_s, options };
        if (credential) {
            // The account is worked out from the same widget and hosts that the fetch is given, so
            // that the key is stored where the fetch looks. The save is finished before the
            // provider's task is created. Without a credential nothing is saved.
            QCoro::waitFor(m_keychain.save(
                *credential, Keychain::account(AIProvider(provider).configured(widget, context.hosts))));
        }
        return AIProvider(provider).fetch(widget, context);
    }

    // Returns a snapshot that does not grow with later requests, so callers ask again when they
    // wait for one.
    QList<HttpsTestServer::Request> sent() const { return m_server.requests().mid(m_sent); }

    HttpsTestServer m_server;
    ManualClock m_clock;
    MemoryCredentialStore m_store;
    // Declared after the store it is built on, since members are initialised in the order of their
    // declaration.
    Keychain m_keychain { m_store };
    std::shared_ptr<Cancellation> m_cancellation;
    QList<QByteArray> m_answers;
    bool m_stall = false;
    qsizetype m_sent = 0;
};

QTEST_GUILESS_MAIN(AIProviderFetchTest)
#include "AIProviderFetchTest.moc"
