/*
 * Reads the direct providers end to end, with a loopback HTTPS server in place of the services,
 * credentials held in memory and a clock that the tests move by hand. A test fills m_answers, or
 * sets m_stall or m_onRequest, then starts a read through the fetch helper and checks both the
 * outcome and the requests that reached the server. The request count matters as much as the
 * value, since it shows where paging, a failure or a cancellation stopped the read. init resets
 * the shared state before each test and data row; a test that counts twice moves m_sent forward
 * itself.
 */
#include "model/common/DomainError.h"
#include "model/diagnostics/ProbeCounters.h"
#include "services/connection/Cancellation.h"
#include "services/connection/Keychain.h"
#include "services/connection/OAuthRecord.h"
#include "services/connection/OAuthTokens.h"
#include "services/connection/RemoteAPI.h"
#include "services/connection/ServiceHTTPError.h"
#include "services/direct/DirectProvider.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentialStore.h"
#include "support/ReadingOutcome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using FetchOptions = QMap<QString, QString>;
// Answer bodies by request path (without its query); a path answered with a list gives its
// items one request after another.
using FetchAnswers = QMap<QByteArray, QList<QByteArray>>;

namespace {

// FetchAnswers is keyed by path alone, so requests that differ only in their query, such as ledger
// pages or quotes, share one list of bodies.
QByteArray fetchPathOf(const HttpsTestServer::Request &request)
{
    return request.path.split('?').constFirst();
}

QByteArray fetchJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A page of `count` ledger entries: one payment of 100 cents and the rest payouts.
QByteArray fetchLedgerPage(int count)
{
    QJsonArray items;
    for (int index = 0; index < count; ++index) {
        // Only the entry at index 0 is a payment, so a page of any size above zero adds $1.00 to
        // the net payments. Twenty pages make $20.00, which stopsPagingAtTheCap expects.
        items.append(QJsonObject { { "currency", "USD" },
                                   { "event_type", index == 0 ? "payment" : "payout" },
                                   { "is_credit", true },
                                   { "amount", 100 } });
    }
    return fetchJson({ { "items", items } });
}

QByteArray fetchDropboxPage(int page, bool more)
{
    QJsonArray entries;
    for (int index = 0; index < 100; ++index) {
        // The page number is part of the id, so entries stay distinct across pages: entry 7 of
        // page 3 is "id:3-7". That page's cursor is "c3".
        const QString id = u"id:%1-%2"_s.arg(page).arg(index);
        entries.append(QJsonObject {
            { ".tag", "file" }, { "id", id }, { "name", id }, { "path_display", QString(u"/"_s + id) } });
    }
    return fetchJson({ { "entries", entries }, { "has_more", more }, { "cursor", u"c%1"_s.arg(page) } });
}

// The change is fixed at 1.5, which the tiles show as "+1.50%"; symbol and price are left to the
// caller.
QByteArray fetchQuote(const QString &symbol, double close)
{
    return fetchJson(
        { { "symbol", symbol }, { "close", close }, { "percent_change", 1.5 }, { "currency", "USD" } });
}

} // namespace

class DirectFetchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        // The expected texts use US formatting, as in "$1,234.56". Without a fixed default locale
        // they would depend on the machine that runs the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        m_answers.clear();
        m_served.clear();
        m_onRequest = nullptr;
        m_stall = false;
        // The server's list of requests is never emptied, so the tests count from this mark by way
        // of sent().
        m_sent = m_server.requests().size();
        // A cancelled object stays cancelled and would stop the next test's fetch before its first
        // request, so each test starts with a new one.
        m_cancellation = std::make_shared<Cancellation>();
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &request) {
            // The callback runs before the stall check and before the answer is looked up. It can
            // therefore cancel the fetch, or replace the answer to the very request it is given.
            if (m_onRequest) {
                m_onRequest(request);
            }
            // Returning without writing leaves the client waiting on an open connection, which is
            // what the time-out and cancellation tests need.
            if (m_stall) {
                return;
            }
            const QByteArray path = fetchPathOf(request);
            const QList<QByteArray> bodies = m_answers.value(path);
            // A path that is not in the map gives an empty list here and is answered with 404, so
            // an unexpected request shows up as a failure.
            if (bodies.isEmpty()) {
                socket.write(HttpsTestServer::answer(404, "{}"));
                return;
            }
            const int served = m_served.value(path);
            m_served.insert(path, served + 1);
            // Once the list is used up its last body is repeated. With two bodies, requests 1, 2
            // and 3 get the first, the second and the second again; with one body a provider can
            // page without end.
            const QByteArray body = bodies.value(std::min<qsizetype>(served, bodies.size() - 1));
            // A body that starts with "HTTP/" is already a complete response with its own status
            // and headers, as in the rate limit test. It is written unchanged instead of being
            // wrapped in a 200.
            if (body.startsWith("HTTP/")) {
                socket.write(body);
            } else {
                socket.write(HttpsTestServer::answer(200, body));
            }
        });
    }

    // Every provider read end to end from its first request to the value its tile shows.
    void readsEachProvider_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FetchOptions>("options");
        QTest::addColumn<FetchAnswers>("answers");
        // The expected text joins value, subtitle and chart numbers with spaces, so "7 Unique
        // visitors · 7 days 3,4" holds all three. A row without numbers ends after the subtitle.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("requests");

        // The amount arrives in cents: 123456 becomes $1,234.56.
        QTest::newRow("polar") << "revenuePolar" << FetchOptions {}
                               << FetchAnswers { { "/v1/metrics/",
                                                   { R"({"totals":{"net_revenue":123456}})" } } }
                               << u"$1,234.56 Net revenue \u00b7 30 days"_s << 1;
        // The page holds 37 entries, of which 36 are payouts that do not count. It is also shorter
        // than the full page of 100 used elsewhere, so no second page is asked for.
        QTest::newRow("dodo") << "revenueDodoPayments" << FetchOptions {}
                              << FetchAnswers { { "/balances/ledger", { fetchLedgerPage(37) } } }
                              << u"$1.00 Net payments \u00b7 30 days"_s << 1;
        QTest::newRow("dub") << "analyticsDubOverview" << FetchOptions {}
                             << FetchAnswers { { "/analytics", { R"({"clicks":4,"leads":1,"sales":0})" } } }
                             << u"4 Clicks \u00b7 7 days"_s << 1;
        // The site option becomes part of the request path, "/a.org.json", so a wrong address
        // would get a 404 instead of this answer.
        QTest::newRow("simple analytics")
            << "analyticsSimpleAnalytics" << FetchOptions { { "site", "a.org" } }
            << FetchAnswers { { "/a.org.json", { R"({"visitors":8,"pageviews":9})" } } }
            << u"8 Unique visitors \u00b7 7 days"_s << 1;
        // The series mixes a number with a numeric text, and both count: 3 and "4" give 3,4. The
        // headline comes from the first request and the points from the second.
        QTest::newRow("datafast chart")
            << "analyticsDataFastChart" << FetchOptions {}
            << FetchAnswers { { "/api/v1/analytics/overview",
                                { R"({"status":"success","data":[{"visitors":7,"pageviews":8,"sessions":9}]})" } },
                              { "/api/v1/analytics/timeseries",
                                { R"({"data":[{"visitors":3},{"visitors":"4"}]})" } } }
            << u"7 Unique visitors \u00b7 7 days 3,4"_s << 2;
        QTest::newRow("youtube")
            << "socialYouTube" << FetchOptions { { "channel", "@hal" } }
            << FetchAnswers { { "/youtube/v3/channels",
                                { R"({"items":[{"statistics":{"subscriberCount":5,"viewCount":6,"videoCount":7}}]})" } } }
            << u"5 Subscribers"_s << 1;
        QTest::newRow("x")
            << "socialTwitter" << FetchOptions { { "username", "hal" } }
            << FetchAnswers { { "/2/users/by/username/hal",
                                { R"({"data":{"name":"Hal","public_metrics":{"followers_count":11,"following_count":1,"tweet_count":2}}})" } } }
            << u"11 Followers"_s << 1;
        // The answer carries an "error" object even when the call succeeded; its code "ok" must
        // not be taken for a failure.
        QTest::newRow("tiktok")
            << "socialTikTok" << FetchOptions {}
            << FetchAnswers { { "/v2/user/info/",
                                { R"({"error":{"code":"ok"},"data":{"user":{"display_name":"h","follower_count":12,"likes_count":1,"video_count":2}}})" } } }
            << u"12 Followers"_s << 1;
        QTest::newRow("gmail summary")
            << "gmailUnreadSummary" << FetchOptions {}
            << FetchAnswers { { "/gmail/v1/users/me/labels/INBOX",
                                { R"({"messagesUnread":2,"messagesTotal":30})" } } }
            << u"2 Unread in inbox"_s << 1;
        // The second page says has_more as the text "true", which does not count as true, so the
        // read ends after two requests. Its cursor repeats the first one, but that does no harm
        // because it is never used.
        QTest::newRow("dropbox")
            << "dropbox" << FetchOptions {}
            << FetchAnswers { { "/2/files/list_folder",
                                { R"({"entries":[{"id":"id:1","name":"a"}],"has_more":true,"cursor":"c1"})" } },
                              { "/2/files/list_folder/continue",
                                { R"({"entries":[{"id":"id:2","name":"b"}],"has_more":"true","cursor":"c1"})" } } }
            << u"2 Folder items"_s << 2;
        // The series comes with the newest price first and is shown oldest first: 3,2,1 becomes
        // 1,2,3. Two symbols are configured, yet one quote and one series are all that is asked.
        QTest::newRow("stock chart")
            << "stockChart" << FetchOptions { { "symbols", "AAPL,MSFT" } }
            << FetchAnswers { { "/quote", { fetchQuote(u"AAPL"_s, 10) } },
                              { "/time_series",
                                { R"({"values":[{"close":"3"},{"close":2},{"close":1}]})" } } }
            << u"$10.00 +1.50% 1,2,3"_s << 2;
    }
    void readsEachProvider()
    {
        QFETCH(QString, kind);
        QFETCH(FetchOptions, options);
        QFETCH(FetchAnswers, answers);
        QFETCH(QString, shown);
        QFETCH(int, requests);
        m_answers = answers;
        // readingOutcome turns a failed read into fields of its result, so a failure can be
        // compared as text instead of reaching the test as an exception.
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(fetch(kind, options, u"k"_s)));
        QCOMPARE(outcome.failure, QString());
        QStringList numbers;
        for (const double number : outcome.value.numbers) {
            numbers.append(QString::number(number));
        }
        // A missing value is written as "(none)" so that it cannot pass for an empty one. The trim
        // removes the space that an empty list of numbers leaves at the end.
        QCOMPARE((QStringList { outcome.value.value.value_or(u"(none)"_s), outcome.value.subtitle,
                                numbers.join(u',') })
                     .join(u' ')
                     .trimmed(),
                 shown);
        QCOMPARE(sent().size(), requests);
    }

    // A follow-up answer that cannot be used fails the whole widget, and nothing further is asked.
    void failsOnAnUnusableAnswer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FetchOptions>("options");
        QTest::addColumn<FetchAnswers>("answers");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("requests");
        // This answer is good, so the two chart rows that use it get past their first request and
        // fail on the series.
        const QByteArray overview
            = R"({"status":"success","data":[{"visitors":7,"pageviews":8,"sessions":9}]})";
        QTest::newRow("ledger without items")
            << "revenueDodoPayments" << FetchOptions {}
            << FetchAnswers { { "/balances/ledger", { R"({"items":{}})" } } }
            << u"Dodo did not return ledger entries."_s << 1;
        QTest::newRow("datafast series not a list")
            << "analyticsDataFastChart" << FetchOptions {}
            << FetchAnswers { { "/api/v1/analytics/overview", { overview } },
                              { "/api/v1/analytics/timeseries", { R"({"data":{"visitors":3}})" } } }
            << u"DataFast did not return its time series."_s << 2;
        // JSON true could be converted to 1 without notice; the row makes sure that it is refused
        // as a count.
        QTest::newRow("datafast point of true")
            << "analyticsDataFastChart" << FetchOptions {}
            << FetchAnswers { { "/api/v1/analytics/overview", { overview } },
                              { "/api/v1/analytics/timeseries", { R"({"data":[{"visitors":true}]})" } } }
            << u"A boolean cannot be used as a metric count."_s << 2;
        QTest::newRow("folder without entries")
            << "dropbox" << FetchOptions {}
            << FetchAnswers { { "/2/files/list_folder", { R"({"has_more":false})" } } }
            << u"Dropbox did not return file metadata."_s << 1;
        // No symbols are set here, and that alone is no failure: the read gets its quote and fails
        // only at the missing history.
        QTest::newRow("chart without history")
            << "stockChart" << FetchOptions {}
            << FetchAnswers { { "/quote", { fetchQuote(u"AAPL"_s, 1) } },
                              { "/time_series", { R"({"status":"ok"})" } } }
            << u"The provider did not return stock price history."_s << 2;
        // The third body has no numeric close, so the read stops at C. The count of three shows
        // that D and E are not asked for and that the two good quotes are not shown on their own.
        QTest::newRow("third quote of five")
            << "stockWatchlist" << FetchOptions { { "symbols", "A,B,C,D,E" } }
            << FetchAnswers { { "/quote",
                                { fetchQuote(u"A"_s, 1), fetchQuote(u"B"_s, 2), R"({"close":"n/a"})" } } }
            << u"The provider did not return a numeric close value."_s << 3;
        // The negative count is refused in the inbox answer itself, so the list of messages is
        // never asked for.
        QTest::newRow("inbox that does not decode")
            << "gmailLatest" << FetchOptions {}
            << FetchAnswers { { "/gmail/v1/users/me/labels/INBOX", { R"({"messagesUnread":-1})" } } }
            << u"The provider returned an invalid count."_s << 1;
    }
    void failsOnAnUnusableAnswer()
    {
        QFETCH(QString, kind);
        QFETCH(FetchOptions, options);
        QFETCH(FetchAnswers, answers);
        QFETCH(QString, failure);
        QFETCH(int, requests);
        m_answers = answers;
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(fetch(kind, options, u"k"_s)));
        QCOMPARE(outcome.failure, failure);
        // The count shows at which request the read gave up; the sentence alone would not reveal
        // requests made after the failure.
        QCOMPARE(sent().size(), requests);
    }

    void showsHomeAssistantStateEndToEnd()
    {
        // The path starts with /ha because the server option below includes it. A client that
        // dropped the path of the configured address would ask for /api/states and get a 404.
        m_answers.insert(
            "/ha/api/states/sensor.living_room",
            { R"({"entity_id":"sensor.living_room","state":"21.5","attributes":{"friendly_name":"Living room","unit_of_measurement":"°C"}})" });
        const DockWidget widget { QUuid::createUuid(),
                                  u"homeAssistant"_s,
                                  u"Home"_s,
                                  { { "server", m_server.url(u"/ha"_s).toString() },
                                    { "entity", "sensor.living_room" },
                                    { "connectionMode", "native" } } };
        // The credential is saved under the account of the configured widget, while the plain
        // widget is handed to metric. The test passes only if the service arrives at the same
        // account from the plain one.
        const DockWidget ready = DirectProvider(DirectProvider::homeAssistant).configured(widget);
        QCoro::waitFor(m_keychain.save(u"long-lived"_s, Keychain::account(ready)));
        // This read goes in through RemoteAPI instead of the fetch helper, so it also covers the
        // choice of provider. The server address comes from the widget's options, so no hosts need
        // to be replaced.
        ServiceContext context;
        context.keychain = &m_keychain;
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(RemoteAPI::metric(widget, context)));
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, u"21.5"_s);
        QCOMPARE(outcome.value.subtitle, u"Living room"_s);
        QCOMPARE(outcome.value.detail, u"°C"_s);
        QCOMPARE(sent().size(), 1);
        QCOMPARE(sent().first().headers.value("authorization"), "Bearer long-lived"_ba);
    }

    // A widget signed in through the browser sends its record's access token, never the stored
    // record itself.
    void aSignedInWidgetSendsItsAccessToken()
    {
        m_answers.insert("/gmail/v1/users/me/labels/INBOX", { R"({"messagesUnread":3,"messagesTotal":9})" });
        // The address is copied into the function below, so that function does not depend on this
        // test object.
        const QString api = loopbackHosts().gmail;
        OAuthTokens tokens(m_clock, [api](OAuthProvider provider) {
            // The provider's usual endpoints are kept except for the API address, which has to
            // match the loopback host that the widget reads from.
            OAuthEndpoints endpoints = OAuthEndpoints::of(provider);
            endpoints.api = api;
            return endpoints;
        });
        const DockWidget widget { QUuid::createUuid(), u"gmailUnreadSummary"_s, u"Mail"_s, {} };
        // The context is built by hand because the fetch helper sets no token source.
        DirectContext context;
        context.keychain = &m_keychain;
        context.hosts = loopbackHosts();
        context.clock = &m_clock;
        context.tokens = &tokens;
        const DirectProvider provider = *DirectProvider::match(widget.kind);
        OAuthRecord record;
        record.clientID = u"client"_s;
        record.accessToken = u"fresh-access"_s;
        record.refreshToken = u"refresh"_s;
        // The expiry is an hour ahead on the manual clock, so the access token is still good and
        // no refresh is due. The single request counted below confirms it.
        record.expires = m_clock.now().addSecs(3600);
        // The record is stored as JSON text in the same place as a plain key. Sending the stored
        // text as it is would put the whole record, refresh token included, into the header.
        QCoro::waitFor(m_keychain.save(QString::fromUtf8(record.toJson()),
                                       Keychain::account(provider.configured(widget, context.hosts))));

        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(provider.fetch(widget, context)));
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, u"3"_s);
        QCOMPARE(sent().size(), 1);
        QCOMPARE(sent().first().headers.value("authorization"), "Bearer fresh-access"_ba);
    }

    void insistsOnACredential_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FetchOptions>("options");
        QTest::addColumn<QString>("credential");
        // A QString column cannot say that nothing is stored, so this marker does. An empty string
        // keeps its own meaning: a credential is stored, but its text is empty.
        const QString missing = u"(missing)"_s;
        QTest::newRow("polar without") << "revenuePolar" << FetchOptions {} << missing;
        QTest::newRow("gmail without") << "gmailLatest" << FetchOptions {} << missing;
        // Server and entity are both filled in, so the empty credential is what remains to be
        // refused, with the same sentence as a missing one.
        QTest::newRow("home assistant with empty text")
            << "homeAssistant"
            << FetchOptions { { "server", "https://127.0.0.1:1" }, { "entity", "sensor.t" } } << QString();
    }
    void insistsOnACredential()
    {
        QFETCH(QString, kind);
        QFETCH(FetchOptions, options);
        QFETCH(QString, credential);
        const std::optional<QString> stored
            = credential == u"(missing)"_s ? std::nullopt : std::optional<QString>(credential);
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(fetch(kind, options, stored)));
        QCOMPARE(outcome.failure, u"Add your provider credential in Connection Settings."_s);
        // The refusal has to come before any request, not as the service's answer to one.
        QCOMPARE(sent().size(), 0);
    }

    void readsPublicSitesWithoutCredential()
    {
        m_answers.insert("/a.org.json", { R"({"visitors":1,"pageviews":2})" });
        const ReadingOutcome outcome = QCoro::waitFor(
            readingOutcome(fetch(u"analyticsSimpleAnalytics"_s, { { "site", "a.org" } }, std::nullopt)));
        QCOMPARE(outcome.value.value, u"1"_s);
        QCOMPARE(sent().size(), 1);
        // Neither header may be sent, not even with an empty value, when the site is read without
        // a key.
        QVERIFY(!sent().first().headers.contains("authorization"));
        QVERIFY(!sent().first().headers.contains("api-key"));
    }

    void checksOptionsBeforeTheKeychain()
    {
        // Reads of the credential store fail from here on. Had the fetch looked up the credential
        // first, the outcome would be the store's failure instead of the sentence about the
        // username.
        m_store.fail(MemoryCredentialStore::Operation::Read, -1);
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(fetch(u"socialTwitter"_s, {}, u"k"_s)));
        // The failures are cleared before the checks because a failed QCOMPARE leaves the function
        // at once. The store is shared by all tests, so they would otherwise carry over.
        m_store.clearFailures();
        QCOMPARE(outcome.failure, u"Enter an X username."_s);
        QCOMPARE(sent().size(), 0);
    }

    void tellsATimeoutFromAnUnreachableService()
    {
        m_stall = true;
        // The task starts running when it is created, so the request goes out while the test still
        // holds the task and has not waited for it.
        QCoro::Task<ReadingOutcome> stalled = readingOutcome(fetch(u"socialTikTok"_s, {}, u"k"_s));
        // The clock may move only once the request has arrived. This line runs the event loop
        // until then, so the fetch is known to be waiting for its answer.
        QTRY_COMPARE(sent().size(), 1);
        // The limit is measured on the manual clock, so twenty seconds pass at once and the test
        // does not really wait.
        m_clock.advance(20s);
        QCOMPARE(QCoro::waitFor(std::move(stalled)).failure,
                 u"The service did not respond within 20 seconds."_s);

        // The system picks a free port, and closing the server gives it up again. The connection
        // is then refused, which has to be told apart from silence.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString host = u"https://127.0.0.1:%1"_s.arg(closed.serverPort());
        closed.close();
        // Only the TikTok address is replaced, because that is the one service this fetch asks.
        DirectHosts hosts;
        hosts.tikTok = host;
        const ReadingOutcome unreachable
            = QCoro::waitFor(readingOutcome(fetch(u"socialTikTok"_s, {}, u"k"_s, hosts)));
        QCOMPARE(unreachable.failure,
                 u"The service could not be reached. Check your connection and service address."_s);
    }

    void endsInCancellationWhileWaiting()
    {
        m_stall = true;
        QCoro::Task<ReadingOutcome> waiting = readingOutcome(fetch(u"revenuePolar"_s, {}, u"k"_s));
        QTRY_COMPARE(sent().size(), 1);
        // The request is already at the server and will never be answered, so the cancellation
        // alone has to wake the waiting fetch. It is reported by its own flag, and the failure
        // text stays empty.
        m_cancellation->cancel();
        const ReadingOutcome outcome = QCoro::waitFor(std::move(waiting));
        QVERIFY(outcome.cancelled);
        QCOMPARE(outcome.failure, QString());
        // The silence that would have timed out later reports nothing any more.
        m_clock.advance(20s);
    }

    void endsInCancellationBetweenRequests()
    {
        // A full page of 100 entries would normally lead to a request for the next one, so the
        // single request counted below is due to the cancellation.
        m_answers.insert("/balances/ledger", { fetchLedgerPage(100) });
        // The callback cancels when the first page is requested, before its answer is written. The
        // handler still sends that answer, but page two must not follow.
        m_onRequest = [this](const HttpsTestServer::Request &) { m_cancellation->cancel(); };
        const ReadingOutcome outcome
            = QCoro::waitFor(readingOutcome(fetch(u"revenueDodoPayments"_s, {}, u"k"_s)));
        QVERIFY(outcome.cancelled);
        QCOMPARE(sent().size(), 1);

        // Cancelled before it starts, a fetch sends nothing.
        const ReadingOutcome early = QCoro::waitFor(readingOutcome(fetch(u"stockWatchlist"_s, {}, u"k"_s)));
        // The cancellation from the first half is still in place and is passed to this second
        // fetch as well, so the request count stays at one.
        QVERIFY(early.cancelled);
        QCOMPARE(sent().size(), 1);
    }

    void stopsPagingAtTheCap()
    {
        // This one full page is repeated for every request, so the data never comes to an end and
        // the cap alone stops the read.
        m_answers.insert("/balances/ledger", { fetchLedgerPage(100) });
        const ReadingOutcome ledger
            = QCoro::waitFor(readingOutcome(fetch(u"revenueDodoPayments"_s, {}, u"k"_s)));
        QCOMPARE(ledger.failure, QString());
        QCOMPARE(sent().size(), 20);
        // Twenty pages of 100 entries make the 2000 named in the detail. Each page holds one
        // payment of $1.00, hence $20.00, and the value itself is marked as partial.
        QCOMPARE(ledger.value.value, u"Partial \u00b7 $20.00"_s);
        QVERIFY(ledger.value.detail.endsWith(
            u" 2000 ledger entries read. More entries exist; this is not a complete total."_s));
        // The window comes from the manual clock: it ends at 2026-03-31T00:30:00Z and starts
        // thirty days earlier, at 2026-03-01T00:30:00Z. The Z is added by hand because the pattern
        // does not write one.
        const QString until = m_clock.now().toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u'Z';
        const QString since = m_clock.now().addDays(-30).toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u'Z';
        QStringList pages;
        for (const HttpsTestServer::Request &request : sent()) {
            const QUrlQuery query(QUrl(QString::fromLatin1(request.path)));
            pages.append(query.queryItemValue(u"page_number"_s));
            // Every page asks for the same window.
            QCOMPARE(query.queryItemValue(u"created_at_gte"_s), since);
            QCOMPARE(query.queryItemValue(u"created_at_lte"_s), until);
        }
        // Pages are numbered from 0, so the twentieth and last request asks for page 19.
        QCOMPARE(pages.first(), u"0"_s);
        QCOMPARE(pages.last(), u"19"_s);

        // Counting starts again for the Dropbox half of the test, which has the same cap but
        // follows cursors instead of page numbers.
        m_sent = m_server.requests().size();
        m_answers.clear();
        m_answers.insert("/2/files/list_folder", { fetchDropboxPage(0, true) });
        QList<QByteArray> continued;
        // Twenty-four further pages are prepared, more than the nineteen that the cap leaves room
        // for. The read therefore does not stop because the answers ran out.
        for (int page = 1; page < 25; ++page) {
            continued.append(fetchDropboxPage(page, true));
        }
        m_answers.insert("/2/files/list_folder/continue", continued);
        const ReadingOutcome listing = QCoro::waitFor(readingOutcome(fetch(u"dropbox"_s, {}, u"k"_s)));
        QCOMPARE(listing.failure, QString());
        QCOMPARE(sent().size(), 20);
        QCOMPARE(listing.value.value, u"2000"_s);
        QCOMPARE(listing.value.subtitle, u"Folder items \u00b7 partial listing"_s);
        // The headline counts all 2000 items while the rows stop at 100, so the two numbers are
        // not meant to agree.
        QCOMPARE(listing.value.rows.size(), 100);
        // Each request sends the cursor of the page before it. The first request returned page 0
        // with "c0", so the twentieth sends "c18" and gets page 19.
        QCOMPARE(sent().last().body, R"({"cursor":"c18"})"_ba);
    }

    void refusesARepeatedCursor()
    {
        m_answers.insert("/2/files/list_folder", { fetchDropboxPage(0, true) });
        // The second request moves on from "c0" to "c1", but the third gets "c1" again. Following
        // it would fetch the same page over and over, so the read fails after three requests.
        m_answers.insert("/2/files/list_folder/continue",
                         { fetchDropboxPage(1, true), fetchDropboxPage(1, true) });
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(fetch(u"dropbox"_s, {}, u"k"_s)));
        QCOMPARE(outcome.failure, u"Dropbox returned an invalid continuation cursor."_s);
        QCOMPARE(sent().size(), 3);

        m_sent = m_server.requests().size();
        // More entries are announced without a cursor to reach them, which is refused at once. The
        // path was served before, but with one body in the list the new answer is still the one
        // given.
        m_answers.insert("/2/files/list_folder", { R"({"entries":[],"has_more":true})" });
        const ReadingOutcome missing = QCoro::waitFor(readingOutcome(fetch(u"dropbox"_s, {}, u"k"_s)));
        QCOMPARE(missing.failure, u"Dropbox returned an invalid continuation cursor."_s);
        QCOMPARE(sent().size(), 1);
    }

    void asksForAWatchlistInOrder()
    {
        const QStringList symbols { u"AAPL"_s, u"MSFT"_s,  u"NVDA"_s, u"AMZN"_s, u"GOOG"_s, u"META"_s,
                                    u"TSLA"_s, u"BRK.B"_s, u"JPM"_s,  u"V"_s,    u"MA"_s,   u"KO"_s };
        // The handler calls this before it looks up the answer, so each quote is made for the
        // symbol in the request being served. A fixed list could not show whether the right symbol
        // was asked for.
        m_onRequest = [this](const HttpsTestServer::Request &request) {
            const QString symbol
                = QUrlQuery(QUrl(QString::fromLatin1(request.path))).queryItemValue(u"symbol"_s);
            // The price depends on how many requests the server has seen, so the quotes differ
            // from each other and a row with another symbol's price would be noticed.
            m_answers.insert("/quote", { fetchQuote(symbol, 100 + m_server.requests().size()) });
            m_served.remove("/quote");
        };
        // The symbols are given in lower case, and the comparison below expects the requests in
        // upper case. The key contains + and &, which break a query unless they are encoded.
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(
            fetch(u"stockWatchlist"_s, { { "symbols", symbols.join(u',').toLower() } }, u"se+cret&"_s)));
        QCOMPARE(outcome.failure, QString());
        QStringList asked;
        for (const HttpsTestServer::Request &request : sent()) {
            const QUrlQuery query(QUrl(QString::fromLatin1(request.path)));
            asked.append(query.queryItemValue(u"symbol"_s));
            // FullyDecoded turns %2B and %26 back into + and &. The default form may leave them
            // encoded, and the comparison would then fail although the key was sent correctly.
            QCOMPARE(query.queryItemValue(u"apikey"_s, QUrl::FullyDecoded), u"se+cret&"_s);
            // This provider takes its key in the query, so no authorization header goes along with
            // it.
            QVERIFY(!request.headers.contains("authorization"));
        }
        QCOMPARE(asked, symbols);
        QCOMPARE(outcome.value.rows.size(), 12);
        // The row's text is built from the headline value, which ties the headline to the first
        // symbol of the list.
        QCOMPARE(outcome.value.rows.first(),
                 (ServiceRow { u"AAPL"_s, u"AAPL"_s, outcome.value.value.value() + u" \u00b7 +1.50%"_s,
                               std::nullopt }));
        QCOMPARE(outcome.value.rows.last().id, u"KO"_s);
    }

    void passesARateLimitWithItsRetryTime()
    {
        // The complete response is stored as a body. It starts with "HTTP/", so the handler passes
        // on its 429 status and its Retry-After header.
        m_answers.insert("/quote", { HttpsTestServer::answer(429, "{}", { { "Retry-After", "120" } }) });
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(fetch(u"stockQuote"_s, {}, u"k"_s)));
        QCOMPARE(outcome.status, 429);
        // The wait is added to the manual clock: 00:30:00 plus 120 seconds gives 00:32:00. With
        // the system clock this could not be compared exactly.
        QCOMPARE(outcome.retryAt, m_clock.now().addSecs(120));
    }

    void listsTheLatestGmailMessages()
    {
        m_answers.insert("/gmail/v1/users/me/labels/INBOX", { R"({"messagesUnread":2,"messagesTotal":30})" });
        // Of these eight ids three are used. The number 7 is no text, "a/b" and "a b" do not fit
        // one path segment, and "." and ".." would change the path; "..." has no such meaning and
        // is kept.
        m_answers.insert(
            "/gmail/v1/users/me/messages",
            { R"({"messages":[{"id":"m1"},{"id":7},{"id":"a/b"},{"id":"a b"},{"id":"."},{"id":".."},{"id":"..."},{"id":"m2"}]})" });
        // Header names are matched without regard to case, so "SUBJECT" gives the title. When a
        // name appears twice the first one wins: the row shows Ann, not Bob.
        m_answers.insert(
            "/gmail/v1/users/me/messages/m1",
            { R"({"payload":{"headers":[{"name":"SUBJECT","value":"Hello"},{"name":"From","value":"Ann"},{"name":"from","value":"Bob"}]}})" });
        m_answers.insert("/gmail/v1/users/me/messages/...",
                         { R"({"payload":{"headers":[{"name":"Subject","value":"Dots"}]}})" });
        // A message without headers still gets its row, with an empty title, instead of failing
        // the widget.
        m_answers.insert("/gmail/v1/users/me/messages/m2", { R"({"payload":{}})" });
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(fetch(u"gmailLatest"_s, {}, u"k"_s)));
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, u"2"_s);
        // The inbox, the list, m1, "..." and m2; no request for the ids an address cannot hold.
        QCOMPARE(sent().size(), 5);
        QCOMPARE(outcome.value.rows.size(), 3);
        QCOMPARE(outcome.value.rows.first().title, u"Hello"_s);
        QCOMPARE(outcome.value.rows.first().subtitle, u"Ann"_s);
        // The link is built from the address of the mail site, not the API, which is why
        // loopbackHosts sets gmailWeb too.
        QCOMPARE(outcome.value.rows.first().url,
                 m_server.url(QString()).toString(QUrl::RemovePath) + u"/mail/u/0/#inbox/m1"_s);
        QCOMPARE(outcome.value.rows.at(1).title, u"Dots"_s);
        QCOMPARE(outcome.value.rows.last().title, QString());

        // A message that cannot be read, even one gone since the list, fails the whole widget.
        m_sent = m_server.requests().size();
        m_served.clear();
        // Without an entry the second message is answered with 404. The failed read then makes
        // four requests: the inbox, the list, m1 and this one, but not m2.
        m_answers.remove("/gmail/v1/users/me/messages/...");
        const ReadingOutcome failed = QCoro::waitFor(readingOutcome(fetch(u"gmailLatest"_s, {}, u"k"_s)));
        QCOMPARE(failed.status, 404);
        QCOMPARE(sent().size(), 4);
    }

    void countsEachRequest_data()
    {
        QTest::addColumn<bool>("counting");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void countsEachRequest()
    {
        QFETCH(bool, counting);
        // The counters are shared by the whole process, so earlier fetches may have added to them.
        // The reset on the next line makes the expected number exact.
        ProbeCounters::setEnabled(counting);
        ProbeCounters::shared().reset();
        // The body cannot be parsed, so the fetch fails. The request must be counted all the same,
        // because it was sent.
        m_answers.insert("/2/users/by/username/hal", { "not json" });
        const ReadingOutcome outcome
            = QCoro::waitFor(readingOutcome(fetch(u"xStudio"_s, { { "username", "hal" } }, u"k"_s)));
        // Counting is switched off before the checks, since a failed check returns at once and
        // would leave it on for the tests that follow. The number already counted can still be
        // read afterwards.
        ProbeCounters::setEnabled(false);
        QCOMPARE(outcome.failure, u"The service returned an invalid JSON response."_s);
        QCOMPARE(ProbeCounters::shared().snapshot().value(u"networkRequest"_s), counting ? 1 : 0);
    }

private:
    // Saves the credential, if there is one, and hands back the provider's task without waiting
    // for it, so a test can act while the read is under way. Passing no credential stores nothing,
    // while an empty text is stored as it is. Without hosts the loopback server is used.
    QCoro::Task<RemoteValue> fetch(const QString &kind, const FetchOptions &options,
                                   const std::optional<QString> &credential,
                                   std::optional<DirectHosts> hosts = std::nullopt)
    {
        // The widget gets a new id on each call. The store is not emptied between tests, and
        // insistsOnACredential still has to find nothing in it.
        const DockWidget widget { QUuid::createUuid(), kind, u"Direct"_s, options };
        DirectContext context;
        // The context points to members of the test object, which outlive the returned task. The
        // widget and the context are locals that end with this call, so the task can use only what
        // it has taken from them by then.
        context.keychain = &m_keychain;
        context.hosts = hosts.value_or(loopbackHosts());
        context.clock = &m_clock;
        context.cancellation = m_cancellation;
        const DirectProvider provider = *DirectProvider::match(kind);
        // configured throws a DomainError for options it cannot accept, such as a missing
        // username. That must not end the test here, because the fetch below is what has to report
        // it.
        try {
            if (credential) {
                // The account depends on the configured widget and its hosts, so the hosts have to
                // be set in the context before this. The save is waited for, which puts the
                // credential in place before the fetch starts.
                QCoro::waitFor(m_keychain.save(
                    *credential, Keychain::account(provider.configured(widget, context.hosts))));
            }
        } catch (const DomainError &) {
            // The fetch itself reports the options it refuses.
        }
        return provider.fetch(widget, context);
    }

    DirectHosts loopbackHosts() const
    {
        const QString base = m_server.url(QString()).toString(QUrl::RemovePath);
        DirectHosts hosts;
        // A host missing from this list keeps its default address, and its provider would then be
        // asked over the real network. A newly added host has to be listed here too.
        for (QString *host : { &hosts.polar, &hosts.dodoPayments, &hosts.dub, &hosts.simpleAnalytics,
                               &hosts.dataFast, &hosts.youTube, &hosts.x, &hosts.tikTok, &hosts.gmail,
                               &hosts.gmailWeb, &hosts.dropbox, &hosts.twelveData }) {
            *host = base;
        }
        return hosts;
    }

    // The result is a copy of the requests made since m_sent, so it has to be called again to see
    // later ones.
    QList<HttpsTestServer::Request> sent() const { return m_server.requests().mid(m_sent); }

    HttpsTestServer m_server;
    MemoryCredentialStore m_store;
    // The keychain is built on m_store, so the store has to be declared before it.
    Keychain m_keychain { m_store };
    // The fixed time makes the date windows and retry times in the expected values exact. It moves
    // only when a test advances it, and it is not set back between tests, so expectations are
    // worked out from now().
    ManualClock m_clock { QDateTime(QDate(2026, 3, 31), QTime(0, 30), QTimeZone::utc()) };
    std::shared_ptr<Cancellation> m_cancellation;
    FetchAnswers m_answers;
    // Counts the requests answered so far for each path, which picks the next body from that
    // path's list.
    QMap<QByteArray, int> m_served;
    std::function<void(const HttpsTestServer::Request &)> m_onRequest;
    bool m_stall = false;
    qsizetype m_sent = 0;
};

// The reads need an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(DirectFetchTest)
#include "DirectFetchTest.moc"
