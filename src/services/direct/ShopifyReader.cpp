/*
 * Reads a Shopify store's sales for a widget, either by adding up its paid orders or from the
 * store's own analytics. The entry point first asks the store for its time zone and currency,
 * because days and amounts in both modes depend on them, and then hands over to one of two
 * coroutines. The orders path pages through two adjoining periods and aggregates them here; the
 * analytics path sends both of its reports in one query and leaves the checking to
 * ShopifyAnalyticsReport. Both return a finished RemoteValue or throw.
 */
#include "services/direct/ShopifyReader.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"
#include "services/connection/JSONMetric.h"
#include "services/connection/ProviderData.h"
#include "services/direct/DirectCall.h"
#include "services/direct/DirectOption.h"
#include "services/direct/OrderSummary.h"
#include "services/direct/ProviderAnswer.h"
#include "services/direct/ShopifyAnalyticsReport.h"
#include "services/direct/ShopifyReportMode.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace ShopifyReader {

namespace {

QMap<QString, QString> storeHeaders(const QString &token)
{
    return { { QStringLiteral("X-Shopify-Access-Token"), token } };
}

// The context's clock wins over the system clock when it is set. Each call reads the time anew, so
// code that needs one fixed instant has to keep the result.
QDateTime storeNow(const DirectContext &context)
{
    return (context.clock ? *context.clock : Clock::system()).now();
}

// The fraction of a second is cut off and not rounded: 10:15:30.900 becomes "10:15:30Z".
QString storeInstant(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

QString storeSubtitle(const char *head, qint64 days)
{
    return QString::fromUtf8(head)
        + (days == 1 ? QStringLiteral("today") : QString::number(days) + QStringLiteral(" days"));
}

// Refunded orders stay in the list because the totals are taken after returns, which count against
// the original order's date. Orders in any other state, such as pending, are left out.
const QStringList &paidStatuses()
{
    static const QStringList statuses { QStringLiteral("PAID"), QStringLiteral("PARTIALLY_PAID"),
                                        QStringLiteral("PARTIALLY_REFUNDED"), QStringLiteral("REFUNDED") };
    return statuses;
}

// Oldest first: both periods come from the same pages, the previous period's first.
constexpr auto ordersDocument
    = "query($after:String,$filter:String!){orders(first:100,after:$after,query:$filter,sortKey:CREATED_AT)"
      "{nodes{id createdAt displayFinancialStatus currentTotalPriceSet{shopMoney{amount currencyCode}}}"
      "pageInfo{hasNextPage endCursor}}}";

// The aliases "summary" and "trend" are the names under which ShopifyAnalyticsReport::decode looks
// up the two reports, and it also reads the column names, rows and parseErrors. Changing any of
// these here breaks the decoding.
constexpr auto analyticsDocument
    = "query($summary:String!,$trend:String!){summary:shopifyqlQuery(query:$summary){tableData{columns{name "
      "dataType}rows}parseErrors}trend:shopifyqlQuery(query:$trend){tableData{columns{name dataType}rows}"
      "parseErrors}}";

// The period must hold at least one date, since its first and last are read without a check. An
// absent average is shown as a dash.
RemoteValue analyticsValue(const ShopifyAnalyticsReport &report, const ShopifyReportPeriod &period,
                           const QTimeZone &zone, const QString &currency, const QDateTime &now)
{
    const auto money
        = [&currency](const QString &amount) { return ShopifyAnalyticsReport::money(amount, currency); };
    RemoteValue value;
    value.value = money(report.total);
    value.subtitle = storeSubtitle("Total sales \u00b7 ", period.dates.size());
    value.symbol = ProviderAnswer::defaultSymbol;
    value.detail = QStringLiteral("Shopify Analytics \u00b7 ") + QString::fromUtf8(zone.id())
        + QStringLiteral(" \u00b7 ") + currency + u'\n' + period.dates.constFirst()
        + QStringLiteral(" \u2013 ") + period.dates.constLast()
        + QStringLiteral(". Today's data is still accumulating. Uses Shopify's sales, refund and "
                         "adjustment attribution; reporting latency may apply. Average order value comes "
                         "directly from the report.\nNet sales: ")
        + money(report.net) + QStringLiteral(" \u00b7 Returns: ") + money(report.returns);
    value.numbers = report.daily;
    value.updated = now;
    value.metrics = { { QStringLiteral("Sales"), money(report.total) },
                      { QStringLiteral("Orders"), QString::number(report.orders) },
                      { QStringLiteral("Average order"),
                        report.average ? money(*report.average) : QStringLiteral("\u2014") } };
    return value;
}

} // namespace

// A missing, non-numeric or overflowing option gives 7, and "+30" gives 30. The range is not
// limited here: "14" comes back as 14, and it is orders() that refuses it.
qint64 periodDays(const DockWidget &widget)
{
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    const QString text = widget.options.value(DirectOption::periodDays, QStringLiteral("7"));
    bool read = false;
    const qint64 days = whole.match(text).hasMatch() ? text.toLongLong(&read) : 0;
    return read ? days : 7;
}

// The parameters are taken by value because a coroutine can outlive the caller's expression;
// references could dangle once it is suspended.
QCoro::Task<QJsonValue> request(QUrl url, QMap<QString, QString> headers, QJsonObject body,
                                DirectContext context)
{
    // No token for the contract: the store's header carries it, never an Authorization header.
    QCoro::Task<QJsonValue> call = DirectCall::json(std::move(url), std::nullopt, std::move(body),
                                                    std::move(headers), std::move(context));
    co_return co_await call;
}

QCoro::Task<RemoteValue> read(DockWidget widget, QString token, DirectContext context)
{
    const QUrl url = ProviderData::url(widget.options.value(WidgetOption::endpoint), {});
    QCoro::Task<QJsonValue> call = request(
        url, storeHeaders(token),
        QJsonObject { { QStringLiteral("query"), QStringLiteral("{ shop { ianaTimezone currencyCode } }") } },
        context);
    const QJsonValue answer = co_await call;
    ProviderData::object(answer);
    const QString timeZone = JSONMetric::display(answer, QStringLiteral("data.shop.ianaTimezone"));
    const QString currency = JSONMetric::display(answer, QStringLiteral("data.shop.currencyCode"));
    const QTimeZone zone(timeZone.toUtf8());
    // Qt also takes offsets written as "UTC+05:30", which are no names of the time-zone database.
    static const QRegularExpression offsetName(QStringLiteral("^UTC[+-]"));
    // The second test refuses a name such as "UTC+05:30" although Qt finds it valid. Plain "UTC"
    // passes, as no sign follows it.
    if (!zone.isValid() || offsetName.match(timeZone).hasMatch()) {
        throw DomainError::invalid(QStringLiteral("Shopify returned an unknown store time zone."));
    }
    // Any other mode, a missing one included, reads the orders. Widget, token and context are
    // moved into the chosen coroutine, so they must not be used after this point.
    if (widget.options.value(DirectOption::shopifyReportMode) == ShopifyReportMode::analytics) {
        QCoro::Task<RemoteValue> report
            = analytics(std::move(widget), std::move(token), url, zone, currency, std::move(context));
        co_return co_await report;
    }
    QCoro::Task<RemoteValue> report
        = orders(std::move(widget), std::move(token), url, zone, timeZone, currency, std::move(context));
    co_return co_await report;
}

QCoro::Task<RemoteValue> orders(DockWidget widget, QString token, QUrl url, QTimeZone zone, QString timeZone,
                                QString currency, DirectContext context)
{
    const qint64 days = periodDays(widget);
    // The saved widget was checked already; an option changed since must not size the series.
    if (days != 1 && days != 7 && days != 30) {
        throw DomainError::invalid(QStringLiteral("Choose a period of 1, 7, or 30 days."));
    }
    // Read once for the whole run: the filter and both periods have to share this instant, however
    // long the paging takes.
    const QDateTime now = storeNow(context);
    const QDate today = now.toTimeZone(zone).date();
    // Today is one of the days, hence the 1. With 7 days on the 20th, the current period starts on
    // the 14th and the previous one on the 7th, each at the start of the day in the store's zone.
    const QDateTime currentStart = today.addDays(1 - days).startOfDay(zone);
    const QDateTime previousStart = today.addDays(1 - 2 * days).startOfDay(zone);
    // The same local clock time `days` calendar days earlier.
    const QDateTime previousEnd = now.toTimeZone(zone).addDays(-days);
    // One filter spans both periods. With 7 days at 15:00 on the 20th, the previous period ends at
    // 15:00 on the 13th; orders from the rest of that day are fetched too but lie outside both
    // windows.
    const QString filter = QStringLiteral("test:false created_at:>=") + storeInstant(previousStart)
        + QStringLiteral(" created_at:<") + storeInstant(now);
    const QMap<QString, QString> headers = storeHeaders(token);

    QList<OrderMetric> paid;
    std::optional<QString> cursor;
    bool partial = false;
    for (int page = 0;; ++page) {
        // Checked before each page, so a cancelled read stops without sending the next request.
        if (context.cancellation) {
            context.cancellation->check();
        }
        QJsonObject variables { { QStringLiteral("filter"), filter } };
        if (cursor) {
            variables.insert(QStringLiteral("after"), *cursor);
        }
        QCoro::Task<QJsonValue> call
            = request(url, headers,
                      QJsonObject { { QStringLiteral("query"), QString::fromLatin1(ordersDocument) },
                                    { QStringLiteral("variables"), variables } },
                      context);
        const QJsonValue answer = co_await call;
        ProviderData::object(answer);
        const QJsonValue connection = JSONMetric::node(answer, QStringLiteral("data.orders"));
        const QJsonValue nodes = connection.toObject().value(QLatin1String("nodes"));
        const QJsonValue pageInfo = connection.toObject().value(QLatin1String("pageInfo"));
        if (!connection.isObject() || !ProviderAnswer::objects(nodes) || !pageInfo.isObject()) {
            throw DomainError::invalid(QStringLiteral("Shopify did not return the orders connection."));
        }
        for (const QJsonValue &node : nodes.toArray()) {
            const QJsonValue status = node.toObject().value(QLatin1String("displayFinancialStatus"));
            // Testing the status first means that only orders which count are decoded.
            if (status.isString() && paidStatuses().contains(status.toString())) {
                paid.append(OrderMetric::decode(node.toObject()));
            }
        }
        // Anything but a JSON true, a missing member included, ends the paging.
        if (pageInfo.toObject().value(QLatin1String("hasNextPage")) != QJsonValue(true)) {
            break;
        }
        const QJsonValue next = pageInfo.toObject().value(QLatin1String("endCursor"));
        // A store that answers with the cursor it was just sent would be paged for ever.
        if (!next.isString() || (cursor && *cursor == next.toString())) {
            throw DomainError::invalid(QStringLiteral("Shopify returned an invalid order cursor."));
        }
        // Reached only if the store has announced another page, so a store whose orders exactly
        // fill the last allowed page is not marked partial. As pages come oldest first, the orders
        // cut off are the newest, which leaves the current period short.
        if (page + 1 == orderPageCap) {
            partial = true;
            break;
        }
        cursor = next.toString();
    }

    // Both summaries are taken from the same list and differ only in their window.
    const OrderSummary current = OrderSummary::aggregate(paid, currentStart, now, int(days), zone, currency);
    const OrderSummary previous
        = OrderSummary::aggregate(paid, previousStart, previousEnd, int(days), zone, currency);
    const QString sales = ProviderData::currency(current.total, currency);
    RemoteValue value;
    value.value = (partial ? QStringLiteral("Partial \u00b7 ") : QString()) + sales;
    value.subtitle = storeSubtitle("Paid orders \u00b7 ", days);
    value.symbol = ProviderAnswer::defaultSymbol;
    // The 5,000 in the text is written out by hand, so it has to be changed together with
    // orderPageCap or the page size of 100 in the query. The comparison is withheld when partial
    // because a period cut short would look like a fall in sales.
    value.detail = timeZone
        + QStringLiteral(" \u00b7 Current paid-order totals, including taxes and subsequent returns. Refunds "
                         "are attributed to the original order date.\n")
        + (partial ? QStringLiteral("Over 5,000 orders; incomplete period, comparisons withheld.")
                   : OrderSummary::comparison(current.total, previous.total)
                   + QStringLiteral(" versus the same elapsed portion of the previous period"));
    value.numbers = current.daily;
    // The clock is read again, so the stamp tells when the paging finished and not when the window
    // was fixed.
    value.updated = storeNow(context);
    value.metrics = { { QStringLiteral("Sales"), sales },
                      { QStringLiteral("Orders"), QString::number(current.count) },
                      { QStringLiteral("Average order"),
                        current.average ? ProviderData::currency(*current.average, currency)
                                        : QStringLiteral("\u2014") } };
    co_return value;
}

// The period holds the query texts as well as the expected dates. The same object is therefore
// used for sending and for decoding; one built anew after midnight could expect other days than
// were asked for.
QCoro::Task<RemoteValue> analytics(DockWidget widget, QString token, QUrl url, QTimeZone zone,
                                   QString currency, DirectContext context)
{
    const ShopifyReportPeriod period(periodDays(widget), storeNow(context), zone);
    QCoro::Task<QJsonValue> call
        = request(url, storeHeaders(token),
                  QJsonObject { { QStringLiteral("query"), QString::fromLatin1(analyticsDocument) },
                                { QStringLiteral("variables"),
                                  QJsonObject { { QStringLiteral("summary"), period.summaryQuery },
                                                { QStringLiteral("trend"), period.trendQuery } } } },
                  context);
    const ShopifyAnalyticsReport report = ShopifyAnalyticsReport::decode(co_await call, period);
    co_return analyticsValue(report, period, zone, currency, storeNow(context));
}

} // namespace ShopifyReader
