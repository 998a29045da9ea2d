/*
 * Checks the calculations behind the Shopify figures without a network: decoding orders, folding
 * them into totals and daily values, comparing periods, building report queries, decoding the
 * analytics report and formatting money. Failures are part of the expected results: a helper turns
 * a thrown DomainError into its message, and an empty text stands for success. The report tests
 * start from one well-formed answer, which a test varies or damages before decoding it against a
 * period. The default locale is shared by the whole process, so tests that change it set it back
 * to US English.
 */
#include "model/common/DomainError.h"
#include "services/direct/OrderSummary.h"
#include "services/direct/ShopifyAnalyticsReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

using StatisticsTimes = QList<QDateTime>;
using StatisticsDaily = QList<double>;

namespace {

// Runs the work and returns the message of a DomainError, or an empty text if nothing was thrown.
// Other exceptions pass through and fail the test as unexpected. Since only the message comes
// back, callers store results in variables outside the callable.
QString statisticsFailure(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DomainError &error) {
        return error.message();
    }
    return QString();
}

// Text that does not parse as a JSON object gives an empty object and no error, so a slip in a
// row's JSON shows up as a missing field.
QJsonObject statisticsNode(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Fills an order directly, without OrderMetric::decode, so a test sets the currency exactly as the
// summary will see it, including its letter case.
OrderMetric statisticsOrder(const QString &id, const QDateTime &created, double amount,
                            const QString &currency = u"EUR"_s)
{
    return OrderMetric { id, created, amount, currency };
}

// Takes a wall-clock time in the named zone, so that rows can be written in the store's own days
// and hours.
QDateTime statisticsLocal(const char *zone, QDate date, QTime time)
{
    return QDateTime(date, time, QTimeZone(zone));
}

// A report answer: a one-row summary and a daily series of (day, amount) pairs.
QJsonObject statisticsAnswer(const QJsonObject &summaryRow, const QList<std::pair<QString, QJsonValue>> &days)
{
    // Every column is marked MONEY, even day and orders, and the rows are keyed by column name.
    const auto columns = [](const QStringList &names) {
        QJsonArray list;
        for (const QString &name : names) {
            list.append(QJsonObject { { "name", name }, { "dataType", "MONEY" } });
        }
        return list;
    };
    QJsonArray trendRows;
    // Rows go in as given, neither sorted nor stripped of repeats, so a test can pass days that
    // are out of order, missing or doubled.
    for (const auto &[day, amount] : days) {
        trendRows.append(QJsonObject { { "day", day }, { "total_sales", amount } });
    }
    return QJsonObject {
        { "data",
          QJsonObject { { "summary",
                          QJsonObject { { "parseErrors", QJsonArray() },
                                        { "tableData",
                                          QJsonObject { { "columns",
                                                          columns({ "total_sales", "net_sales", "returns",
                                                                    "orders", "average_order_value" }) },
                                                        { "rows", QJsonArray { summaryRow } } } } } },
                        { "trend",
                          QJsonObject { { "parseErrors", QJsonArray() },
                                        { "tableData",
                                          QJsonObject { { "columns", columns({ "day", "total_sales" }) },
                                                        { "rows", trendRows } } } } } } }
    };
}

// Fixes the money columns (100.10 less 10.10 in returns is 90.00) and leaves the order count and
// the average to the test, since either may be a number, a text or null.
QJsonObject statisticsSummary(const QJsonValue &orders, const QJsonValue &average)
{
    return { { "total_sales", "100.10" },
             { "net_sales", "90.00" },
             { "returns", "-10.10" },
             { "orders", orders },
             { "average_order_value", average } };
}

} // namespace

class ShopifyStatisticsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Money is written with the default locale, so it is fixed before the first test runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void decodesOrderNodes_data()
    {
        QTest::addColumn<QByteArray>("node");
        // The amount is compared only when no failure is expected; failing rows carry 0.0 as a
        // filler.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("failure");
        // This row and the next show that an amount may be text or a number. The timestamp here
        // also has a fraction of a second, which must still parse.
        QTest::newRow("decimal text")
            << R"({"id":"o1","createdAt":"2026-03-01T10:00:00.5Z","currentTotalPriceSet":{"shopMoney":{"amount":"19.90","currencyCode":"eur"}}})"_ba
            << 19.9 << QString();
        QTest::newRow("number")
            << R"({"id":"o1","createdAt":"2026-03-01T10:00:00Z","currentTotalPriceSet":{"shopMoney":{"amount":5,"currencyCode":"EUR"}}})"_ba
            << 5.0 << QString();
        // A boolean must not slip through as 1 or 0.
        QTest::newRow("boolean amount")
            << R"({"id":"o1","createdAt":"2026-03-01T10:00:00Z","currentTotalPriceSet":{"shopMoney":{"amount":true,"currencyCode":"EUR"}}})"_ba
            << 0.0 << u"A boolean cannot be used as a metric count."_s;
        // Null and a wrong type are told apart: null shop money is an unavailable value, while the
        // list in the next row makes the order incomplete.
        QTest::newRow("null shop money")
            << R"({"id":"o1","createdAt":"2026-03-01T10:00:00Z","currentTotalPriceSet":{"shopMoney":null}})"_ba
            << 0.0 << u"The service returned an unavailable value."_s;
        QTest::newRow("shop money a list")
            << R"({"id":"o1","createdAt":"2026-03-01T10:00:00Z","currentTotalPriceSet":{"shopMoney":[]}})"_ba
            << 0.0 << u"Shopify returned an incomplete order metric."_s;
        // The id must already be text; a number is not converted. Ids matter later, because they
        // decide which orders are copies of each other.
        QTest::newRow("numeric id")
            << R"({"id":1,"createdAt":"2026-03-01T10:00:00Z","currentTotalPriceSet":{"shopMoney":{"amount":1,"currencyCode":"EUR"}}})"_ba
            << 0.0 << u"Shopify returned an incomplete order metric."_s;
        QTest::newRow("unreadable date")
            << R"({"id":"o1","createdAt":"yesterday","currentTotalPriceSet":{"shopMoney":{"amount":1,"currencyCode":"EUR"}}})"_ba
            << 0.0 << u"Shopify returned an incomplete order metric."_s;
        QTest::newRow("no currency")
            << R"({"id":"o1","createdAt":"2026-03-01T10:00:00Z","currentTotalPriceSet":{"shopMoney":{"amount":1}}})"_ba
            << 0.0 << u"Shopify returned an incomplete order metric."_s;
    }
    void decodesOrderNodes()
    {
        QFETCH(QByteArray, node);
        QFETCH(double, amount);
        QFETCH(QString, failure);
        OrderMetric order;
        // The order is assigned inside the callable and keeps its initial state if decode throws,
        // which is why its fields are examined only on success.
        QCOMPARE(statisticsFailure([&] { order = OrderMetric::decode(statisticsNode(node)); }), failure);
        if (failure.isEmpty()) {
            QCOMPARE(order.amount, amount);
            QCOMPARE(order.id, u"o1"_s);
        }
    }

    // Duplicates, the period's bounds and the currency rule decide what counts, in that order.
    void foldsOnlyTheFirstCopyWithinThePeriod()
    {
        const QTimeZone utc = QTimeZone::utc();
        // The period includes its start and excludes its end: the order exactly at the start
        // counts, the one exactly at the end does not.
        const QDateTime start(QDate(2026, 3, 1), QTime(0, 0), utc);
        const QDateTime end(QDate(2026, 3, 8), QTime(0, 0), utc);
        // The first a puts 10 on day 0 and its copy with 500 is dropped. b and c lie outside the
        // period, so the dollars of c do no harm. The first d, one second before the end, puts 20
        // on day 6. That makes 30 from two orders.
        const QList<OrderMetric> orders {
            statisticsOrder(u"a"_s, start, 10),
            statisticsOrder(u"a"_s, start.addDays(1), 500),
            statisticsOrder(u"b"_s, end, 1000),
            statisticsOrder(u"c"_s, end.addDays(2), 1, u"USD"_s),
            statisticsOrder(u"d"_s, start.addDays(6).addSecs(86399), 20),
            // A later copy in another currency is dropped before the currency rule.
            statisticsOrder(u"d"_s, start.addDays(2), 3, u"USD"_s),
        };
        const OrderSummary summary = OrderSummary::aggregate(orders, start, end, 7, utc, u"EUR"_s);
        QCOMPARE(summary.total, 30.0);
        QCOMPARE(summary.count, 2);
        QCOMPARE(summary.average, std::optional<double>(15.0));
        QCOMPARE(summary.daily, (StatisticsDaily { 10, 0, 0, 0, 0, 0, 20 }));

        // Without orders the average is absent instead of being a division by zero, yet the series
        // still has one zero for each day.
        const OrderSummary empty = OrderSummary::aggregate({}, start, end, 7, utc, u"EUR"_s);
        QCOMPARE(empty.total, 0.0);
        QCOMPARE(empty.average, std::nullopt);
        // The parentheses matter: they make a list of seven zeros, while braces would make one of
        // the two values 7 and 0.
        QCOMPARE(empty.daily, StatisticsDaily(7, 0.0));

        // Currency codes are compared with their letter case here, so "eur" does not match "EUR".
        QCOMPARE(statisticsFailure([&] {
                     OrderSummary::aggregate({ statisticsOrder(u"x"_s, start, 1, u"eur"_s) }, start, end, 7,
                                             utc, u"EUR"_s);
                 }),
                 u"The order response contains mixed shop currencies; no combined total is shown."_s);
        // Each amount fits a double, but their sum of 2e308 is beyond the largest one, about
        // 1.8e308, and becomes infinite. Such a total must be refused and not shown.
        QCOMPARE(statisticsFailure([&] {
                     OrderSummary::aggregate(
                         { statisticsOrder(u"x"_s, start, 1e308), statisticsOrder(u"y"_s, start, 1e308) },
                         start, end, 7, utc, u"EUR"_s);
                 }),
                 u"The order total is invalid."_s);
    }

    // Days shortened or lengthened by a clock change keep every later day on its own index.
    void placesOrdersOnStoreDaysAcrossClockChanges_data()
    {
        // Index 0 is the start date, and each order is worth 1, so the expected values are order
        // counts. Dividing elapsed time by 24 hours would fail here: in Berlin, 00:10 on 30 March
        // is 119 hours and 10 minutes after the start, which gives day 4 instead of 5. In the
        // autumn row, 23:59 on 7 April is 168 hours and 59 minutes in, which gives day 7, past the
        // end of the list.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<StatisticsTimes>("orders");
        QTest::addColumn<StatisticsDaily>("daily");
        // Berlin skips 02:00 to 03:00 on 29 March 2026.
        QTest::newRow("Berlin spring")
            << "Europe/Berlin"_ba << QDate(2026, 3, 25)
            << StatisticsTimes { statisticsLocal("Europe/Berlin", { 2026, 3, 29 }, { 0, 30 }),
                                 statisticsLocal("Europe/Berlin", { 2026, 3, 29 }, { 23, 30 }),
                                 statisticsLocal("Europe/Berlin", { 2026, 3, 30 }, { 0, 10 }),
                                 statisticsLocal("Europe/Berlin", { 2026, 3, 31 }, { 23, 59 }) }
            << StatisticsDaily { 0, 0, 0, 0, 2, 1, 1 };
        // Santiago's clocks go from midnight straight to 01:00 on 6 September 2026.
        QTest::newRow("Santiago spring")
            << "America/Santiago"_ba << QDate(2026, 9, 3)
            << StatisticsTimes { statisticsLocal("America/Santiago", { 2026, 9, 5 }, { 23, 59 }),
                                 statisticsLocal("America/Santiago", { 2026, 9, 6 }, { 1, 0 }),
                                 statisticsLocal("America/Santiago", { 2026, 9, 6 }, { 23, 59 }),
                                 statisticsLocal("America/Santiago", { 2026, 9, 9 }, { 0, 0 }) }
            << StatisticsDaily { 0, 0, 1, 2, 0, 0, 1 };
        // Santiago repeats 23:00 to midnight on 4 April 2026.
        QTest::newRow("Santiago autumn")
            << "America/Santiago"_ba << QDate(2026, 4, 1)
            << StatisticsTimes { statisticsLocal("America/Santiago", { 2026, 4, 4 }, { 23, 30 }),
                                 statisticsLocal("America/Santiago", { 2026, 4, 5 }, { 0, 0 }),
                                 statisticsLocal("America/Santiago", { 2026, 4, 7 }, { 23, 59 }) }
            << StatisticsDaily { 0, 0, 0, 1, 1, 0, 1 };
    }
    void placesOrdersOnStoreDaysAcrossClockChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, start);
        QFETCH(StatisticsTimes, orders);
        QFETCH(StatisticsDaily, daily);
        const QTimeZone store(zone);
        QList<OrderMetric> metrics;
        for (const QDateTime &created : orders) {
            // Each order needs its own id, or it would be dropped as a copy; the running number
            // provides one.
            metrics.append(statisticsOrder(QString::number(metrics.size()), created, 1));
        }
        // Days are added to the date before the zone is applied, so both bounds are real day
        // starts of the store. The weeks in these rows last 167 or 169 hours, and adding 168 hours
        // to the start would miss the end by one.
        const OrderSummary summary = OrderSummary::aggregate(
            metrics, start.startOfDay(store), start.addDays(7).startOfDay(store), 7, store, u"EUR"_s);
        QCOMPARE(summary.daily, daily);
        // No order may be lost at a shifted day boundary, so the count must equal the input.
        QCOMPARE(summary.count, orders.size());

        // The report period over the same week lists seven consecutive dates ending today.
        const ShopifyReportPeriod period(7, QDateTime(start.addDays(6), QTime(12, 0), store), store);
        // The expected dates come from calendar steps, so a short or long day must neither skip a
        // date nor repeat one.
        QStringList expected;
        for (int day = 0; day < 7; ++day) {
            expected.append(start.addDays(day).toString(u"yyyy-MM-dd"_s));
        }
        QCOMPARE(period.dates, expected);
    }

    void comparesPeriods_data()
    {
        // The change is measured against the size of the previous amount, without its sign, so
        // going from -100 to 0 is a rise of 100%. A previous amount of zero allows no percentage:
        // the result is then a fixed text, or 0% when both amounts are zero.
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QString>("change");
        QTest::newRow("growth") << 150.0 << 100.0 << u"+50.0%"_s;
        QTest::newRow("decline") << 50.0 << 100.0 << u"-50.0%"_s;
        QTest::newRow("flat") << 100.0 << 100.0 << u"+0.0%"_s;
        // 49 more than 400 is 12.25%, halfway between two digits, and is written as 12.2, not
        // 12.3.
        QTest::newRow("a half goes to the even digit") << 449.0 << 400.0 << u"+12.2%"_s;
        QTest::newRow("negative previous") << 0.0 << -100.0 << u"+100.0%"_s;
        QTest::newRow("nothing before") << 10.0 << 0.0 << u"No previous sales"_s;
        QTest::newRow("nothing at all") << 0.0 << 0.0 << u"0%"_s;
    }
    void comparesPeriods()
    {
        QFETCH(double, current);
        QFETCH(double, previous);
        QFETCH(QString, change);
        // The change is written the same in every locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // German uses a decimal comma, so a result built with the default locale would read +50,0%
        // and fail here.
        QCOMPARE(OrderSummary::comparison(current, previous), change);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void buildsReportPeriods_data()
    {
        // Both dates in a query belong to the period, so seven days ending on the 9th begin on the
        // 3rd, and a single day has the same date twice.
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("trend");
        QTest::addColumn<QString>("failure");
        QTest::newRow("week")
            << qint64(7)
            << u"FROM sales SHOW total_sales, net_sales, returns, orders, average_order_value SINCE 2026-03-03 UNTIL 2026-03-09"_s
            << u"FROM sales SHOW total_sales TIMESERIES day SINCE 2026-03-03 UNTIL 2026-03-09 ORDER BY day ASC"_s
            << QString();
        QTest::newRow("today")
            << qint64(1)
            << u"FROM sales SHOW total_sales, net_sales, returns, orders, average_order_value SINCE 2026-03-09 UNTIL 2026-03-09"_s
            << u"FROM sales SHOW total_sales TIMESERIES day SINCE 2026-03-09 UNTIL 2026-03-09 ORDER BY day ASC"_s
            << QString();
        // Zero and a negative length are refused in the same way as 2 and 14, which are sensible
        // lengths but not offered ones.
        for (const qint64 days : { 0, 2, 14, -1 }) {
            QTest::addRow("%lld days", days)
                << days << QString() << QString() << u"Choose a period of 1, 7, or 30 days."_s;
        }
    }
    void buildsReportPeriods()
    {
        QFETCH(qint64, days);
        QFETCH(QString, summary);
        QFETCH(QString, trend);
        QFETCH(QString, failure);
        // 02:00 UTC on the 10th is still the 9th in New York.
        const QDateTime now(QDate(2026, 3, 10), QTime(2, 0), QTimeZone::utc());
        // The constructor may throw, so the queries are copied out from inside the callable. For a
        // refused length they stay empty, as those rows expect.
        QString query;
        QString series;
        QCOMPARE(statisticsFailure([&] {
                     const ShopifyReportPeriod period(days, now, QTimeZone("America/New_York"));
                     query = period.summaryQuery;
                     series = period.trendQuery;
                 }),
                 failure);
        QCOMPARE(query, summary);
        QCOMPARE(series, trend);
    }

    void readsExactAmounts_data()
    {
        // The result is decimal text, and an amount given as text keeps its digits, so 0.10 does
        // not lose its last zero. Text of the wrong form or size is invalid; a value that is
        // neither text nor number is unavailable.
        QTest::addColumn<QJsonValue>("amount");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("failure");
        const QString invalid = u"Shopify Analytics returned an invalid amount."_s;
        const QString unavailable = u"Shopify Analytics returned an unavailable amount."_s;
        QTest::newRow("negative text") << QJsonValue(u"-12.50"_s) << u"-12.50"_s << QString();
        QTest::newRow("number") << QJsonValue(12.5) << u"12.5"_s << QString();
        QTest::newRow("ten cents stay exact") << QJsonValue(u"0.10"_s) << u"0.10"_s << QString();
        // The size limit lies between this row and the next: ten to the 17th passes, ten to the
        // 18th does not. Eighteen nines are just below the latter, but the nearest double is
        // exactly ten to the 18th, and that amount is expected to be refused as well.
        QTest::newRow("ten to the 17th")
            << QJsonValue(u"100000000000000000"_s) << u"100000000000000000"_s << QString();
        QTest::newRow("ten to the 18th") << QJsonValue(u"1000000000000000000"_s) << QString() << invalid;
        QTest::newRow("eighteen nines") << QJsonValue(u"999999999999999999"_s) << QString() << invalid;
        // From here on the form is at fault: a comma, an exponent, a point without digits on both
        // sides or a space is refused, not skipped or interpreted. So "1e3" does not become 1000.
        QTest::newRow("grouping comma") << QJsonValue(u"1,234.00"_s) << QString() << invalid;
        QTest::newRow("exponent") << QJsonValue(u"1e3"_s) << QString() << invalid;
        QTest::newRow("leading point") << QJsonValue(u".5"_s) << QString() << invalid;
        QTest::newRow("trailing point") << QJsonValue(u"5."_s) << QString() << invalid;
        QTest::newRow("leading space") << QJsonValue(u" 5"_s) << QString() << invalid;
        QTest::newRow("forty digits") << QJsonValue(QString(40, u'1')) << QString() << invalid;
        QTest::newRow("true") << QJsonValue(true) << QString() << unavailable;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString() << unavailable;
        QTest::newRow("list") << QJsonValue(QJsonArray { 1 }) << QString() << unavailable;
    }
    void readsExactAmounts()
    {
        QFETCH(QJsonValue, amount);
        QFETCH(QString, decimal);
        QFETCH(QString, failure);
        QString read;
        // If decimal() throws, read keeps its empty initial value, which is what the failing rows
        // expect.
        QCOMPARE(statisticsFailure([&] { read = ShopifyAnalyticsReport::decimal(amount); }), failure);
        QCOMPARE(read, decimal);
    }

    void readsOrderCountsAndAverages_data()
    {
        // A count may be text or a number and may have a zero fraction, so "7.0" is 7, but 3.5 and
        // -1 are refused. Negative zero counts as zero.
        QTest::addColumn<QJsonValue>("orders");
        QTest::addColumn<QJsonValue>("average");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("averageText");
        QTest::addColumn<QString>("failure");
        QTest::newRow("text 3") << QJsonValue(u"3"_s) << QJsonValue(u"33.37"_s) << qint64(3) << u"33.37"_s
                                << QString();
        QTest::newRow("number 3.0") << QJsonValue(3.0) << QJsonValue(1) << qint64(3) << u"1"_s << QString();
        QTest::newRow("text 7.0") << QJsonValue(u"7.0"_s) << QJsonValue(1) << qint64(7) << u"1"_s
                                  << QString();
        QTest::newRow("3.5") << QJsonValue(3.5) << QJsonValue(1) << qint64(0) << QString()
                             << u"Shopify Analytics returned an invalid order count."_s;
        QTest::newRow("-0") << QJsonValue(u"-0"_s) << QJsonValue(QJsonValue::Null) << qint64(0) << u"(none)"_s
                            << QString();
        QTest::newRow("-0.0") << QJsonValue(u"-0.0"_s) << QJsonValue(u"0"_s) << qint64(0) << u"0"_s
                              << QString();
        QTest::newRow("-1") << QJsonValue(u"-1"_s) << QJsonValue(1) << qint64(0) << QString()
                            << u"Shopify Analytics returned an invalid order count."_s;
        // With zero orders there is nothing to average, so a null average is accepted and left
        // unset, while a given "0.00" is kept. With two orders the same null is refused as an
        // unavailable amount.
        QTest::newRow("none, null average")
            << QJsonValue(0) << QJsonValue(QJsonValue::Null) << qint64(0) << u"(none)"_s << QString();
        QTest::newRow("none, zero average")
            << QJsonValue(0) << QJsonValue(u"0.00"_s) << qint64(0) << u"0.00"_s << QString();
        QTest::newRow("two, null average")
            << QJsonValue(2) << QJsonValue(QJsonValue::Null) << qint64(0) << QString()
            << u"Shopify Analytics returned an unavailable amount."_s;
    }
    void readsOrderCountsAndAverages()
    {
        QFETCH(QJsonValue, orders);
        QFETCH(QJsonValue, average);
        QFETCH(qint64, count);
        QFETCH(QString, averageText);
        QFETCH(QString, failure);
        // A period of one day, at noon on 9 March, so the single trend row has to carry that date.
        const ShopifyReportPeriod period(1, QDateTime(QDate(2026, 3, 9), QTime(12, 0), QTimeZone::utc()),
                                         QTimeZone::utc());
        ShopifyAnalyticsReport report;
        QCOMPARE(statisticsFailure([&] {
                     report = ShopifyAnalyticsReport::decode(
                         statisticsAnswer(statisticsSummary(orders, average), { { u"2026-03-09"_s, 4 } }),
                         period);
                 }),
                 failure);
        if (failure.isEmpty()) {
            QCOMPARE(report.orders, count);
            // The placeholder keeps an unset average distinct from one that is zero.
            QCOMPARE(report.average.value_or(u"(none)"_s), averageText);
            // The total is taken from the summary row and the series from the trend. Here they are
            // 100.10 and 4, so decoding does not require them to add up.
            QCOMPARE(report.total, u"100.10"_s);
            QCOMPARE(report.daily, StatisticsDaily { 4 });
        }
    }

    void readsTheDailySeries_data()
    {
        // Rows are placed by date and not by position, so the reversed week gives the same series.
        // A missing day is refused instead of being filled with zero, because a zero would look
        // like a day without sales.
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<StatisticsDaily>("daily");
        QTest::addColumn<QString>("failure");
        const QStringList week { u"2026-03-03"_s, u"2026-03-04"_s, u"2026-03-05"_s, u"2026-03-06"_s,
                                 u"2026-03-07"_s, u"2026-03-08"_s, u"2026-03-09"_s };
        QStringList shuffled = week;
        std::reverse(shuffled.begin(), shuffled.end());
        QTest::newRow("in order") << week << StatisticsDaily { 1, 2, 3, 4, 5, 6, 7 } << QString();
        QTest::newRow("out of order") << shuffled << StatisticsDaily { 1, 2, 3, 4, 5, 6, 7 } << QString();
        QTest::newRow("missing day")
            << week.mid(1) << StatisticsDaily {}
            << u"Shopify Analytics returned an incomplete daily series. Refresh to retry."_s;
        // This row and the next hold the complete week plus one more date, so having every day is
        // not enough to pass.
        QTest::newRow("repeated day") << (QStringList(week) << week.first()) << StatisticsDaily {}
                                      << u"Shopify Analytics returned duplicate or out-of-period dates."_s;
        QTest::newRow("day before") << (QStringList { u"2026-03-02"_s } + week) << StatisticsDaily {}
                                    << u"Shopify Analytics returned duplicate or out-of-period dates."_s;
    }
    void readsTheDailySeries()
    {
        QFETCH(QStringList, days);
        QFETCH(StatisticsDaily, daily);
        QFETCH(QString, failure);
        const ShopifyReportPeriod period(7, QDateTime(QDate(2026, 3, 9), QTime(12, 0), QTimeZone::utc()),
                                         QTimeZone::utc());
        QList<std::pair<QString, QJsonValue>> rows;
        // Tying the amount to the date gives 1 for 3 March up to 7 for 9 March, so a value put on
        // the wrong day would show.
        for (const QString &day : days) {
            // Each day's sales are its day of the month less two, as a text.
            rows.append({ day, QString::number(day.right(2).toInt() - 2) });
        }
        ShopifyAnalyticsReport report;
        QCOMPARE(statisticsFailure([&] {
                     report = ShopifyAnalyticsReport::decode(
                         statisticsAnswer(statisticsSummary(1, u"1"_s), rows), period);
                 }),
                 failure);
        // This is compared after a failure too: report is assigned only when decode returns, so
        // its series is then still empty.
        QCOMPARE(report.daily, daily);
    }

    void refusesMalformedReports_data()
    {
        // The text names the one part of a well-formed answer that the test alters; it has to
        // match a branch below exactly, or the answer stays intact.
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QString>("failure");
        QTest::newRow("parse errors missing")
            << "summary.parseErrors=absent"_ba
            << u"Shopify Analytics did not return the summary report. Check read_reports and protected customer data access."_s;
        QTest::newRow("one parse error")
            << "summary.parseErrors=error"_ba
            << u"Shopify Analytics could not parse the summary report. Verify this store supports the current reporting API."_s;
        // The summary row still holds an average; the missing column entry alone makes the report
        // incomplete.
        QTest::newRow("average column missing")
            << "summary.columns=short"_ba << u"Shopify Analytics returned an incomplete summary report."_s;
        QTest::newRow("two summary rows")
            << "summary.rows=two"_ba << u"Shopify Analytics did not return one period total."_s;
        QTest::newRow("trend missing")
            << "trend=absent"_ba
            << u"Shopify Analytics did not return the trend report. Check read_reports and protected customer data access."_s;
        // The 101 rows also repeat a single date, yet the expected message is the one for an
        // incomplete report, so the number of rows is judged before their dates.
        QTest::newRow("101 trend rows")
            << "trend.rows=many"_ba << u"Shopify Analytics returned an incomplete trend report."_s;
        // Columns beyond the required ones are tolerated, so this row expects success.
        QTest::newRow("extra column") << "summary.columns=extra"_ba << QString();
    }
    void refusesMalformedReports()
    {
        QFETCH(QByteArray, change);
        QFETCH(QString, failure);
        const ShopifyReportPeriod period(1, QDateTime(QDate(2026, 3, 9), QTime(12, 0), QTimeZone::utc()),
                                         QTimeZone::utc());
        QJsonObject answer = statisticsAnswer(statisticsSummary(1, u"1"_s), { { u"2026-03-09"_s, 4 } });
        // toObject() and toArray() return copies, so changing them leaves the answer untouched.
        // Each level is taken out here, altered below and put back afterwards.
        QJsonObject data = answer.value("data").toObject();
        QJsonObject summary = data.value("summary").toObject();
        QJsonObject summaryTable = summary.value("tableData").toObject();
        QJsonObject trend = data.value("trend").toObject();
        QJsonObject trendTable = trend.value("tableData").toObject();
        if (change == "summary.parseErrors=absent") {
            summary.remove("parseErrors");
        } else if (change == "summary.parseErrors=error") {
            summary.insert("parseErrors", QJsonArray { "unexpected token" });
        } else if (change == "summary.columns=short") {
            QJsonArray columns = summaryTable.value("columns").toArray();
            // The average is the last column that statisticsAnswer lists, so this removes
            // average_order_value.
            columns.removeLast();
            summaryTable.insert("columns", columns);
        } else if (change == "summary.columns=extra") {
            QJsonArray columns = summaryTable.value("columns").toArray();
            columns.append(QJsonObject { { "name", "gross_sales" } });
            summaryTable.insert("columns", columns);
        } else if (change == "summary.rows=two") {
            QJsonArray rows = summaryTable.value("rows").toArray();
            // A copy of the same row is enough, since the summary must have exactly one.
            rows.append(rows.first());
            summaryTable.insert("rows", rows);
        } else if (change == "trend.rows=many") {
            trendTable.insert("rows", QJsonArray());
            QJsonArray rows;
            for (int row = 0; row < 101; ++row) {
                rows.append(QJsonObject { { "day", "2026-03-09" }, { "total_sales", 1 } });
            }
            trendTable.insert("rows", rows);
        }
        // The parts go back from the inside out. A table put into its report after that report had
        // been copied into data would not reach the answer.
        summary.insert("tableData", summaryTable);
        trend.insert("tableData", trendTable);
        data.insert("summary", summary);
        data.insert("trend", trend);
        // This has to follow the inserts above, which would otherwise put the trend back.
        if (change == "trend=absent") {
            data.remove("trend");
        }
        answer.insert("data", data);
        QCOMPARE(statisticsFailure([&] { ShopifyAnalyticsReport::decode(answer, period); }), failure);
    }

    void formatsMoney_data()
    {
        // The currency decides the symbol and the number of decimals, so 1234.5 gains a zero in
        // dollars while yen have no decimals. The locale decides the separators and where the
        // symbol stands. A lower-case code such as usd is accepted.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dollars") << QLocale(QLocale::English, QLocale::UnitedStates) << u"1234.5"_s
                                 << u"usd"_s << u"$1,234.50"_s;
        QTest::newRow("euros in Germany")
            << QLocale(QLocale::German, QLocale::Germany) << u"1234.5"_s << u"EUR"_s << u"1.234,50\u00a0€"_s;
        QTest::newRow("yen") << QLocale(QLocale::English, QLocale::UnitedStates) << u"1234"_s << u"JPY"_s
                             << u"¥1,234"_s;
        // Beyond a double's 15 digits the amount keeps its cents.
        QTest::newRow("exact cents") << QLocale(QLocale::English, QLocale::UnitedStates)
                                     << u"12345678901234567.89"_s << u"USD"_s
                                     << u"$12,345,678,901,234,567.89"_s;
        // X1 gets no currency format, so the plain number is written with the code behind it,
        // without grouping or padded decimals.
        QTest::newRow("no code") << QLocale(QLocale::English, QLocale::UnitedStates) << u"12.5"_s << u"X1"_s
                                 << u"12.5 X1"_s;
        // Without a format the amount reads as the number it is, not as the store wrote it.
        QTest::newRow("no code, signed and padded")
            << QLocale(QLocale::English, QLocale::UnitedStates) << u"+012.50"_s << u"X1"_s << u"12.5 X1"_s;
        QTest::newRow("no code, negative")
            << QLocale(QLocale::English, QLocale::UnitedStates) << u"-3.10"_s << u"X1"_s << u"-3.1 X1"_s;
        // When only zero is left, the minus sign goes as well.
        QTest::newRow("no code, negative zero")
            << QLocale(QLocale::English, QLocale::UnitedStates) << u"-0.00"_s << u"X1"_s << u"0 X1"_s;
        // Zeros are cut only after the point, so 700.0 becomes 700 and not 7.
        QTest::newRow("no code, whole")
            << QLocale(QLocale::English, QLocale::UnitedStates) << u"700.0"_s << u"X1"_s << u"700 X1"_s;
    }
    void formatsMoney()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, amount);
        QFETCH(QString, currency);
        QFETCH(QString, shown);
        // The row's locale applies to this one call and is reset before the comparison, because a
        // failing QCOMPARE returns at once and would leave it in place for later tests.
        QLocale::setDefault(locale);
        const QString money = ShopifyAnalyticsReport::money(amount, currency);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(money, shown);
    }
};

// Runs on a QCoreApplication, without a display; the moc output has to follow the class because it
// refers to its members.
QTEST_GUILESS_MAIN(ShopifyStatisticsTest)
#include "ShopifyStatisticsTest.moc"
