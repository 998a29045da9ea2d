/*
 * Builds provider requests without sending them and compares their path, query, token, headers and
 * JSON body with the expected text. A kind and its options become a configured widget, which goes
 * with a credential and a fixed time into ProviderRequest. Queries are compared as whole strings,
 * so the alphabetical order of their items is part of what is tested. One test changes the time
 * zone of the entire process, which cleanup() undoes.
 */
#include "services/direct/ProviderRequest.h"

#include "services/direct/DirectProvider.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

using namespace Qt::StringLiterals;

using RequestOptions = QMap<QString, QString>;

namespace {

// Options go through the provider's own configured() step first, so requests are built from a
// widget in the same state as a connected one, not from the bare options of a row.
DockWidget requestWidget(const QString &kind, const RequestOptions &options)
{
    const DockWidget widget { QUuid::createUuid(), kind, u"Direct"_s, options };
    return DirectProvider::match(kind)->configured(widget);
}

// The credential defaults to "key", the text that the tables look for in the token, a header or
// the query. Pass std::nullopt to build a request with no credential.
ProviderRequest firstRequestOf(const QString &kind, const RequestOptions &options, const QDateTime &now,
                               const std::optional<QString> &credential = u"key"_s)
{
    return ProviderRequest::first(*DirectProvider::match(kind), requestWidget(kind, options), credential,
                                  now);
}

// The address's path and query as sent.
QString requestTarget(const ProviderRequest &request)
{
    // Scheme and host are dropped, so these comparisons do not notice a wrong server. FullyEncoded
    // shows blanks and reserved characters as they travel, for instance %20 and %2B.
    return request.url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded);
}

// Half an hour past midnight in UTC: any zone west of it that is at least an hour behind still has
// 30 March, so a local date would show up as a wrong day.
const QDateTime requestHalfPast = QDateTime(QDate(2026, 3, 31), QTime(0, 30), QTimeZone::utc());

} // namespace

class ProviderRequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row too, and also when a comparison has failed and returned early, so a
    // changed zone cannot leak into the next test. tzset is needed for the C library to notice the
    // change.
    void cleanup()
    {
        qunsetenv("TZ");
        tzset();
    }

    void writesDateWindowsInUtc_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::newRow("UTC") << u"UTC"_s;
        // Zone names of this family have their sign reversed: "GMT-14" lies 14 hours ahead of UTC.
        QTest::newRow("14 hours ahead") << u"Etc/GMT-14"_s;
    }
    void writesDateWindowsInUtc()
    {
        QFETCH(QString, zone);
        // The variable has to be set and tzset called before any local time is built, or the
        // conversion below would use the previous zone.
        qputenv("TZ", zone.toLatin1());
        tzset();
        QDateTime now = requestHalfPast;
        if (zone != u"UTC"_s) {
            // 09:00 on 1 April on a machine 14 hours ahead is 19:00 on 31 March in UTC.
            now = QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::LocalTime);
            // Makes sure the zone really took effect. On a machine that does not know it, the
            // comparisons below would prove nothing about local dates.
            QCOMPARE(now.toUTC(), QDateTime(QDate(2026, 3, 31), QTime(19, 0), QTimeZone::utc()));
        }
        // Both rows expect the same text because both times fall on 31 March in UTC; local dates
        // would end the second one on 1 April. From 2 to 31 March is 30 days, counting both ends.
        QCOMPARE(requestTarget(firstRequestOf(u"revenuePolar"_s, {}, now)),
                 u"/v1/metrics/?end_date=2026-03-31&interval=day&start_date=2026-03-02&timezone=UTC"_s);
        // From 25 to 31 March is seven days with both ends included.
        QCOMPARE(
            requestTarget(firstRequestOf(u"analyticsSimpleAnalytics"_s, { { "site", "example.com" } }, now)),
            u"/example.com.json?end=2026-03-31&fields=visitors,pageviews,histogram&start=2026-03-25&timezone=UTC&version=6"_s);
        QCOMPARE(
            requestTarget(firstRequestOf(u"analyticsDataFast"_s, {}, now)),
            u"/api/v1/analytics/overview?endAt=2026-03-31&fields=visitors,pageviews,sessions&startAt=2026-03-25"_s);
        // The series request reuses the overview's query and adds the interval. In the website id
        // the plus must become %2B, since a bare plus in a query is commonly read as a blank.
        QCOMPARE(
            requestTarget(ProviderRequest::dataFastSeries(
                {},
                ProviderRequest::dataFastQuery(
                    requestWidget(u"analyticsDataFastChart"_s, { { "websiteID", "w 1+2" } }), now),
                u"key"_s)),
            u"/api/v1/analytics/timeseries?endAt=2026-03-31&fields=visitors,pageviews,sessions&interval=day"
            "&startAt=2026-03-25&websiteId=w%201%2B2"_s);
    }

    // The "token" column is empty where the key travels another way, in a header of its own or in
    // the query; the key should appear in just one of those places.
    void buildsEachFirstRequest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<RequestOptions>("options");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("token");
        QTest::addColumn<RequestOptions>("headers");
        QTest::addColumn<QByteArray>("body");
        const QString key = u"key"_s;
        // The ledger is asked for by exact times, not dates: the start is 30 times 24 hours before
        // the given time, at the same 00:30. Paging begins at 0.
        QTest::newRow("dodo ledger")
            << "revenueDodoPayments" << RequestOptions {}
            << u"/balances/ledger?created_at_gte=2026-03-01T00:30:00Z&created_at_lte=2026-03-31T00:30:00Z"
               "&currency=USD&page_number=0&page_size=100"_s
            << key << RequestOptions {} << QByteArray();
        QTest::newRow("dub links") << "dubShortener" << RequestOptions {} << u"/links?pageSize=100"_s << key
                                   << RequestOptions {} << QByteArray();
        QTest::newRow("dub analytics") << "analyticsDubOverview" << RequestOptions {}
                                       << u"/analytics?event=composite&groupBy=count&interval=7d"_s << key
                                       << RequestOptions {} << QByteArray();
        // The website id is an optional item; without the option it is absent from the query, as
        // the date window test shows.
        QTest::newRow("datafast with website")
            << "analyticsDataFast" << RequestOptions { { "websiteID", "site_1" } }
            << u"/api/v1/analytics/overview?endAt=2026-03-31&fields=visitors,pageviews,sessions&startAt=2026-03-25&websiteId=site_1"_s
            << key << RequestOptions {} << QByteArray();
        // The "@" stays in front of the handle and is not percent-encoded.
        QTest::newRow("youtube handle as typed")
            << "socialYouTube" << RequestOptions { { "channel", "@halvorn" } }
            << u"/youtube/v3/channels?forHandle=@halvorn&part=snippet,statistics"_s << QString()
            << RequestOptions { { "X-Goog-Api-Key", "key" } } << QByteArray();
        QTest::newRow("simple analytics key as its header")
            << "analyticsSimpleAnalytics" << RequestOptions { { "site", "a.org" } }
            << u"/a.org.json?end=2026-03-31&fields=visitors,pageviews,histogram&start=2026-03-25&timezone=UTC&version=6"_s
            << QString() << RequestOptions { { "Api-Key", "key" } } << QByteArray();
        QTest::newRow("x user") << "socialTwitter" << RequestOptions { { "username", "hal" } }
                                << u"/2/users/by/username/hal?user.fields=public_metrics"_s << key
                                << RequestOptions {} << QByteArray();
        QTest::newRow("tiktok")
            << "socialTikTok" << RequestOptions {}
            << u"/v2/user/info/?fields=display_name,follower_count,following_count,likes_count,video_count"_s
            << key << RequestOptions {} << QByteArray();
        QTest::newRow("gmail inbox") << "gmailLatest" << RequestOptions {}
                                     << u"/gmail/v1/users/me/labels/INBOX"_s << key << RequestOptions {}
                                     << QByteArray();
        // The root folder is written as an empty path. The options travel in a JSON body, whose
        // members are listed alphabetically here because QJsonObject sorts them.
        QTest::newRow("dropbox root")
            << "dropbox" << RequestOptions {} << u"/2/files/list_folder"_s << key << RequestOptions {}
            << QByteArray(R"({"include_deleted":false,"limit":100,"path":"","recursive":false})");
        // The server option decides the host, which requestTarget leaves out; only the entity
        // shows, as the last part of the path.
        QTest::newRow("home assistant")
            << "homeAssistant"
            << RequestOptions { { "server", "https://ha.example:8123" }, { "entity", "sensor.t" } }
            << u"/api/states/sensor.t"_s << key << RequestOptions {} << QByteArray();
        // Of several symbols, only the first goes into this request, and in capitals: "aapl,msft"
        // becomes AAPL.
        QTest::newRow("twelve data key in the query")
            << "stockQuote" << RequestOptions { { "symbols", "aapl,msft" } }
            << u"/quote?apikey=key&symbol=AAPL"_s << QString() << RequestOptions {} << QByteArray();
    }
    void buildsEachFirstRequest()
    {
        QFETCH(QString, kind);
        QFETCH(RequestOptions, options);
        QFETCH(QString, target);
        QFETCH(QString, token);
        QFETCH(RequestOptions, headers);
        QFETCH(QByteArray, body);
        const ProviderRequest request = firstRequestOf(kind, options, requestHalfPast);
        QCOMPARE(requestTarget(request), target);
        // An absent token and an empty one look the same in this comparison;
        // readsPublicSitesWithoutAnyCredential checks for real absence.
        QCOMPARE(request.token.value_or(QString()), token);
        QCOMPARE(request.headers, headers);
        // A request without a body compares as empty bytes, which differs from an empty JSON
        // object, "{}".
        QCOMPARE(request.body ? QJsonDocument(*request.body).toJson(QJsonDocument::Compact) : QByteArray(),
                 body);
    }

    // With no credential the Api-Key header must be left out altogether, not sent with an empty
    // value.
    void readsPublicSitesWithoutAnyCredential()
    {
        const ProviderRequest request = firstRequestOf(u"analyticsSimpleAnalytics"_s, { { "site", "a.org" } },
                                                       requestHalfPast, std::nullopt);
        QVERIFY(!request.token);
        QVERIFY(request.headers.isEmpty());
    }

    void encodesEveryQueryValue()
    {
        const DockWidget widget = requestWidget(u"stockQuote"_s, {});
        // A key holding "&" or "+" can never add an item of its own.
        QCOMPARE(requestTarget(ProviderRequest::twelveDataQuote(widget, u"BRK.B"_s, u"a&b=c+d e"_s)),
                 u"/quote?apikey=a%26b%3Dc%2Bd%20e&symbol=BRK.B"_s);
        QCOMPARE(requestTarget(ProviderRequest::twelveDataSeries({}, u"AAPL"_s, u"k"_s)),
                 u"/time_series?apikey=k&interval=1day&outputsize=30&symbol=AAPL"_s);
        // The message id becomes part of the path. Its dash, underscore and dot need no encoding
        // and must arrive unchanged.
        QCOMPARE(requestTarget(ProviderRequest::gmailMessage({}, u"18c-a_b.9"_s, u"k"_s)),
                 u"/gmail/v1/users/me/messages/18c-a_b.9?format=metadata"_s);
        QCOMPARE(requestTarget(ProviderRequest::gmailList({}, u"k"_s)),
                 u"/gmail/v1/users/me/messages?labelIds=INBOX&maxResults=8"_s);
    }
};

QTEST_GUILESS_MAIN(ProviderRequestTest)
#include "ProviderRequestTest.moc"
