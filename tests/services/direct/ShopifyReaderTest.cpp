/*
 * Runs the Shopify reader against a local HTTPS server and compares the value it produces, with
 * subtitle, detail and metrics, or its failure text, with fixed expectations. A handler installed
 * before each test picks its answer from the GraphQL text: an order page chosen by cursor, the
 * analytics report, or else the store's zone and currency. A test fills in those answers, waits
 * for the read and then inspects the recorded requests. No test moves the clock, so period bounds
 * can be worked out by hand.
 */
#include "services/direct/ShopifyReader.h"

#include "model/common/DomainError.h"
#include "model/diagnostics/ProbeCounters.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ServiceHTTPError.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/ReadingOutcome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSslSocket>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Builds one order node as the GraphQL answer nests it. QString::number keeps six significant
// digits by default, so 100 becomes "100" but 1234567 would become "1.23457e+06"; larger or finer
// amounts need another format.
QJsonObject shopOrder(const QString &id, const char *status, const char *created, double amount,
                      const char *currency = "usd")
{
    return { { "id", id },
             { "createdAt", created },
             { "displayFinancialStatus", status },
             { "currentTotalPriceSet",
               QJsonObject { { "shopMoney",
                               QJsonObject { { "amount", QString::number(amount) },
                                             { "currencyCode", currency } } } } } };
}

// Builds one page of the orders connection. An undefined cursor leaves endCursor out, while a
// default QJsonValue() is null and is written as null.
QByteArray shopPage(const QJsonArray &nodes, bool more, const QJsonValue &cursor)
{
    QJsonObject pageInfo { { "hasNextPage", more } };
    if (!cursor.isUndefined()) {
        pageInfo.insert("endCursor", cursor);
    }
    return QJsonDocument(QJsonObject { { "data",
                                         QJsonObject { { "orders",
                                                         QJsonObject { { "nodes", nodes },
                                                                       { "pageInfo", pageInfo } } } } } })
        .toJson(QJsonDocument::Compact);
}

QByteArray shopStore(const char *zone, const char *currency)
{
    return QJsonDocument(QJsonObject { { "data",
                                         QJsonObject { { "shop",
                                                         QJsonObject { { "ianaTimezone", zone },
                                                                       { "currencyCode", currency } } } } } })
        .toJson(QJsonDocument::Compact);
}

// Flattens the metrics into one text, so a single comparison covers labels, values and their
// order.
QString shopMetrics(const RemoteValue &value)
{
    QStringList shown;
    for (const ServiceMetric &metric : value.metrics) {
        shown.append(metric.label + u'=' + metric.value);
    }
    return shown.join(u", "_s);
}

} // namespace

class ShopifyReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        // Amounts are written with the default locale; fixing it keeps texts such as $150.00
        // independent of the machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        // Qt Test calls init() before each test function and each data row, so answers changed by
        // one test do not reach the next.
        m_store = shopStore("Europe/Berlin", "usd");
        m_pages.clear();
        m_analytics.clear();
        m_bodies.clear();
        // The server keeps its request list between tests; the length noted here lets sent()
        // return just the later ones.
        m_sent = m_server.requests().size();
        // The members are read when a request arrives, so a test may change the answers after this
        // point and even between two reads.
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            m_bodies.append(body);
            const QString query = body.value("query").toString();
            QByteArray answer = m_store;
            if (query.contains(u"orders("_s)) {
                // Without an after variable this is a null string, which finds the page stored
                // under QString(). A cursor with no stored page gets an empty last page, so paging
                // ends.
                const QString after = body.value("variables").toObject().value("after").toString();
                answer = m_pages.value(after, shopPage({}, false, QJsonValue()));
            } else if (query.contains(u"shopifyqlQuery"_s)) {
                answer = m_analytics;
            }
            socket.write(HttpsTestServer::answer(200, answer));
        });
    }

    // Paid orders of this week against the same part of last week, over two pages.
    void comparesPaidOrdersWithThePreviousPeriod()
    {
        // At noon on 10 March in Berlin, the seven days go back to midnight on 4 March, which is
        // 23:00 UTC on the 3rd. c1 falls on the last day and c3, at 01:30 local time, on the
        // first. The pending c2 does not count, while the refunded c3 does, with its current total
        // of 50.
        m_pages.insert(QString(),
                       shopPage({ shopOrder("c1", "PAID", "2026-03-10T10:00:00Z", 100),
                                  shopOrder("c2", "PENDING", "2026-03-09T10:00:00Z", 999),
                                  shopOrder("c3", "REFUNDED", "2026-03-04T00:30:00Z", 50) },
                                true, u"p1"_s));
        // This c3 repeats an id from the first page, so its 70 is ignored. The previous period
        // runs from 25 February to noon on 3 March in Berlin; p0 comes at 21:00 that day. p1
        // counts with 100, the voided p2 does not.
        m_pages.insert(u"p1"_s,
                       shopPage({ shopOrder("c3", "PAID", "2026-03-04T00:30:00Z", 70),
                                  // After the previous period's elapsed portion: in neither.
                                  shopOrder("p0", "PAID", "2026-03-03T20:00:00Z", 30),
                                  shopOrder("p1", "PARTIALLY_PAID", "2026-02-26T10:00:00Z", 100),
                                  shopOrder("p2", "VOIDED", "2026-02-26T10:00:00Z", 500) },
                                false, QJsonValue()));
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(read({ { "periodDays", "7" } })));
        QCOMPARE(outcome.failure, QString());
        // 100 + 50 makes 150 from two orders, so the average is 75, and 150 against the previous
        // 100 is +50.0%.
        QCOMPARE(outcome.value.value, u"$150.00"_s);
        QCOMPARE(outcome.value.subtitle, u"Paid orders \u00b7 7 days"_s);
        QCOMPARE(outcome.value.detail,
                 u"Europe/Berlin \u00b7 Current paid-order totals, including taxes and subsequent returns. "
                 u"Refunds are attributed to the original order date.\n"
                 u"+50.0% versus the same elapsed portion of the previous period"_s);
        QCOMPARE(shopMetrics(outcome.value), u"Sales=$150.00, Orders=2, Average order=$75.00"_s);
        // One number per store day, oldest first. The outer parentheses keep the macro from
        // splitting the list at its commas.
        QCOMPARE(outcome.value.numbers, (QList<double> { 50, 0, 0, 0, 0, 0, 100 }));

        const QList<HttpsTestServer::Request> requests = sent();
        QCOMPARE(requests.size(), 3);
        for (const HttpsTestServer::Request &request : requests) {
            QCOMPARE(request.method, "POST"_ba);
            QCOMPARE(request.path, "/admin/api/2026-10/graphql.json"_ba);
            QCOMPARE(request.headers.value("x-shopify-access-token"), "shpat_secret"_ba);
            QVERIFY(!request.headers.contains("authorization"));
        }
        QCOMPARE(m_bodies.at(0).value("query").toString(), u"{ shop { ianaTimezone currencyCode } }"_s);
        QVERIFY(!m_bodies.at(0).contains("variables"));
        // One filter spans both periods, which are told apart afterwards by creation time. The
        // first page must carry no after variable at all.
        const QJsonObject first = m_bodies.at(1).value("variables").toObject();
        // Berlin's midnight 13 days before today, and now, in UTC.
        QCOMPARE(first.value("filter").toString(),
                 u"test:false created_at:>=2026-02-24T23:00:00Z created_at:<2026-03-10T11:00:00Z"_s);
        QVERIFY(!first.contains("after"));
        QCOMPARE(m_bodies.at(1).value("query").toString(),
                 u"query($after:String,$filter:String!){orders(first:100,after:$after,query:$filter,"
                 u"sortKey:CREATED_AT){nodes{id createdAt displayFinancialStatus currentTotalPriceSet{"
                 u"shopMoney{amount currencyCode}}}pageInfo{hasNextPage endCursor}}}"_s);
        QCOMPARE(m_bodies.at(2).value("variables").toObject().value("after").toString(), u"p1"_s);
    }

    // At the page cap the value is marked partial and the comparison is withheld.
    void marksACappedReadPartial()
    {
        ProbeCounters::setEnabled(true);
        ProbeCounters::shared().reset();
        // Sixty linked pages, each promising another, are meant to exceed the cap: 5,000 orders at
        // 100 a page are 50 pages. The ids differ because repeated ones would be dropped as
        // copies, and only the very first order is paid, so the total is 10 however many pages are
        // read.
        for (int page = 0; page < 60; ++page) {
            QJsonArray nodes;
            for (int index = 0; index < 100; ++index) {
                nodes.append(shopOrder(u"o%1-%2"_s.arg(page).arg(index),
                                       page == 0 && index == 0 ? "PAID" : "PENDING", "2026-03-10T10:00:00Z",
                                       10));
            }
            m_pages.insert(page == 0 ? QString() : u"c%1"_s.arg(page),
                           shopPage(nodes, true, u"c%1"_s.arg(page + 1)));
        }
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(read({ { "periodDays", "1" } })));
        // Switched off before the comparisons, because a failing QCOMPARE leaves the function at
        // once and counting would stay on for later tests.
        ProbeCounters::setEnabled(false);
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, u"Partial \u00b7 $10.00"_s);
        QCOMPARE(outcome.value.subtitle, u"Paid orders \u00b7 today"_s);
        QVERIFY(outcome.value.detail.endsWith(
            u"\nOver 5,000 orders; incomplete period, comparisons withheld."_s));
        QCOMPARE(shopMetrics(outcome.value), u"Sales=$10.00, Orders=1, Average order=$10.00"_s);
        QCOMPARE(sent().size(), 1 + ShopifyReader::orderPageCap);
        QCOMPARE(ProbeCounters::shared().snapshot().value(u"networkRequest"_s),
                 1 + ShopifyReader::orderPageCap);
    }

    // Other currencies fail the read only where they would enter a total.
    void refusesMixedCurrenciesInsideThePeriod_data()
    {
        // The previous period ends at 11:00 UTC on 3 March and the current one begins at 23:00 UTC
        // that day. An order at 20:00 UTC lies in the gap and enters neither total, so its
        // currency does not matter.
        QTest::addColumn<QByteArray>("created");
        QTest::addColumn<QString>("failure");
        QTest::newRow("current period")
            << "2026-03-09T10:00:00Z"_ba
            << u"The order response contains mixed shop currencies; no combined total is shown."_s;
        QTest::newRow("previous period")
            << "2026-02-27T10:00:00Z"_ba
            << u"The order response contains mixed shop currencies; no combined total is shown."_s;
        QTest::newRow("between the periods") << "2026-03-03T20:00:00Z"_ba << QString();
    }
    void refusesMixedCurrenciesInsideThePeriod()
    {
        QFETCH(QByteArray, created);
        QFETCH(QString, failure);
        m_pages.insert(QString(),
                       shopPage({ shopOrder("a", "PAID", "2026-03-10T10:00:00Z", 5),
                                  shopOrder("b", "PAID", created.constData(), 5, "EUR") },
                                false, QJsonValue()));
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(read({ { "periodDays", "7" } })));
        QCOMPARE(outcome.failure, failure);
    }

    void failsOnUnusableStoreAnswers_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("failure");
        // The request count shows where the read stops: 1 if the store answer is refused, 2 if the
        // first order page is.
        QTest::addColumn<int>("requests");
        QTest::newRow("unknown zone") << shopStore("Mars/Olympus", "USD") << QByteArray()
                                      << u"Shopify returned an unknown store time zone."_s << 1;
        QTest::newRow("an offset, no zone's name") << shopStore("UTC+05:30", "USD") << QByteArray()
                                                   << u"Shopify returned an unknown store time zone."_s << 1;
        QTest::newRow("orders not a connection")
            << shopStore("UTC", "USD") << R"({"data":{"orders":{"nodes":{},"pageInfo":{}}}})"_ba
            << u"Shopify did not return the orders connection."_s << 2;
        // A page that promises more must give a text cursor; the number 3 is refused rather than
        // converted.
        QTest::newRow("more without a cursor") << shopStore("UTC", "USD") << shopPage({}, true, QJsonValue(3))
                                               << u"Shopify returned an invalid order cursor."_s << 2;
    }
    void failsOnUnusableStoreAnswers()
    {
        QFETCH(QByteArray, store);
        QFETCH(QByteArray, page);
        QFETCH(QString, failure);
        QFETCH(int, requests);
        m_store = store;
        m_pages.insert(QString(), page);
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(read({})));
        QCOMPARE(outcome.failure, failure);
        QCOMPARE(sent().size(), requests);
    }

    void refusesARepeatedCursor()
    {
        // QMap treats a null and an empty string as the same key, so this page answers both a
        // missing and an empty after. The first empty cursor leads to a second page; receiving it
        // again ends the read, after one store query and two pages.
        m_pages.insert(QString(), shopPage({}, true, u""_s));
        m_pages.insert(u""_s, shopPage({}, true, u""_s));
        // The first page's empty cursor is a cursor; being sent back the same one is not.
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(read({})));
        QCOMPARE(outcome.failure, u"Shopify returned an invalid order cursor."_s);
        QCOMPARE(sent().size(), 3);
    }

    void readsTodaysAnalyticsReport()
    {
        m_store = shopStore("Europe/Berlin", "usd");
        // The average is null although there are 1234 orders, which fails the read; a null average
        // is accepted only for a report without orders.
        m_analytics = R"({"data":{
            "summary":{"parseErrors":[],"tableData":{"columns":[{"name":"total_sales"},{"name":"net_sales"},{"name":"returns"},{"name":"orders"},{"name":"average_order_value"}],
                       "rows":[{"total_sales":"1234.10","net_sales":"1200.00","returns":"-34.10","orders":1234,"average_order_value":null}]}},
            "trend":{"parseErrors":[],"tableData":{"columns":[{"name":"day"},{"name":"total_sales"}],
                     "rows":[{"day":"2026-03-10","total_sales":"1234.10"}]}}}})";
        const ReadingOutcome outcome = QCoro::waitFor(
            readingOutcome(read({ { "periodDays", "+1" }, { "shopifyReportMode", "analytics" } })));
        QCOMPARE(outcome.failure, u"Shopify Analytics returned an unavailable amount."_s);

        m_analytics.replace(R"("average_order_value":null)", R"("average_order_value":"1.00")");
        const ReadingOutcome read1 = QCoro::waitFor(
            readingOutcome(read({ { "periodDays", "+1" }, { "shopifyReportMode", "analytics" } })));
        QCOMPARE(read1.failure, QString());
        QCOMPARE(read1.value.value, u"$1,234.10"_s);
        QCOMPARE(read1.value.subtitle, u"Total sales \u00b7 today"_s);
        QCOMPARE(read1.value.numbers, QList<double> { 1234.1 });
        QCOMPARE(shopMetrics(read1.value), u"Sales=$1,234.10, Orders=1234, Average order=$1.00"_s);
        QCOMPARE(
            read1.value.detail,
            u"Shopify Analytics \u00b7 Europe/Berlin \u00b7 usd\n2026-03-10 \u2013 2026-03-10. Today's data "
            u"is "
            u"still accumulating. Uses Shopify's sales, refund and adjustment attribution; reporting latency "
            u"may apply. Average order value comes directly from the report.\n"
            u"Net sales: $1,200.00 \u00b7 Returns: -$34.10"_s);
        // The report request is the last one sent. For a single day, SINCE and UNTIL are both
        // today's date in the store's zone.
        const QJsonObject variables = m_bodies.constLast().value("variables").toObject();
        QCOMPARE(
            variables.value("trend").toString(),
            u"FROM sales SHOW total_sales TIMESERIES day SINCE 2026-03-10 UNTIL 2026-03-10 ORDER BY day ASC"_s);
    }

    // Only the store query is sent; a huge period never sizes a daily series.
    void refusesAnUnsupportedPeriodBeforeAsking_data()
    {
        // These texts are whole numbers, so they get through the option parsing and are refused by
        // the period check instead.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("days");
        QTest::newRow("analytics, 2 days") << u"analytics"_s << u"2"_s;
        QTest::newRow("orders, 99999999 days") << u"orders"_s << u"99999999"_s;
        QTest::newRow("orders, -7 days") << u"orders"_s << u"-7"_s;
    }
    void refusesAnUnsupportedPeriodBeforeAsking()
    {
        QFETCH(QString, mode);
        QFETCH(QString, days);
        const ReadingOutcome outcome = QCoro::waitFor(
            readingOutcome(read({ { u"periodDays"_s, days }, { u"shopifyReportMode"_s, mode } })));
        QCOMPARE(outcome.failure, u"Choose a period of 1, 7, or 30 days."_s);
        QCOMPARE(sent().size(), 1);
    }

    void readsThePeriodOption_data()
    {
        // The whole text must be an integer: "30 days" does not become 30 but falls back to 7, as
        // does a number too large for 64 bits. A sign is allowed, and -7 comes back as it stands,
        // because the range is judged later, during the read.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("days");
        QTest::newRow("plus") << u"+30"_s << qint64(30);
        QTest::newRow("words") << u"30 days"_s << qint64(7);
        QTest::newRow("fraction") << u"7.0"_s << qint64(7);
        QTest::newRow("empty") << QString() << qint64(7);
        QTest::newRow("negative") << u"-7"_s << qint64(-7);
        QTest::newRow("too large") << u"99999999999999999999"_s << qint64(7);
    }
    void readsThePeriodOption()
    {
        QFETCH(QString, text);
        QFETCH(qint64, days);
        QCOMPARE(ShopifyReader::periodDays(DockWidget {
                     QUuid::createUuid(), u"shopifyTrends"_s, u"S"_s, { { u"periodDays"_s, text } } }),
                 days);
        QCOMPARE(
            ShopifyReader::periodDays(DockWidget { QUuid::createUuid(), u"shopifyTrends"_s, u"S"_s, {} }), 7);
    }

private:
    // Starts a read with the endpoint pointed at the test server. The context holds a plain
    // pointer to m_clock, so the fixture must outlive the task; callers wait with QCoro::waitFor,
    // which runs an event loop until the task finishes.
    QCoro::Task<RemoteValue> read(QMap<QString, QString> options)
    {
        options.insert(u"endpoint"_s, m_server.url(u"/admin/api/2026-10/graphql.json"_s).toString());
        DirectContext context;
        context.clock = &m_clock;
        context.cancellation = std::make_shared<Cancellation>();
        return ShopifyReader::read(
            DockWidget { QUuid::createUuid(), u"shopifyOverview"_s, u"Shop"_s, options }, u"shpat_secret"_s,
            context);
    }

    QList<HttpsTestServer::Request> sent() const { return m_server.requests().mid(m_sent); }

    HttpsTestServer m_server;
    // 12:00 in Berlin.
    ManualClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(11, 0), QTimeZone::utc()) };
    QByteArray m_store;
    // Pages by the cursor that asks for them; the null key holds the first page.
    QMap<QString, QByteArray> m_pages;
    QByteArray m_analytics;
    QList<QJsonObject> m_bodies;
    qsizetype m_sent = 0;
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(ShopifyReaderTest)
#include "ShopifyReaderTest.moc"
