/*
 * Reads coin prices and shapes them into one value for a crypto widget. One request fetches the
 * prices of all wanted coins; each coin's entry becomes a quote, and the first quote is the base
 * of the result. A watchlist adds a row per coin to it, and a chart makes a second request whose
 * history becomes the series of numbers. The same headers and cancellation go with both requests.
 */
#include "services/connection/CoinGeckoReader.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/JSONMetric.h"
#include "services/connection/ProviderData.h"
#include "services/connection/RemoteAPI.h"

#include <QJsonArray>
#include <cmath>

namespace CoinGeckoReader {

namespace {

// A coin absent from the answer fails the whole reading, so one wrong ID in a watchlist leaves no
// quotes at all.
RemoteValue quote(const QString &coin, const QJsonObject &prices)
{
    const QJsonValue entry = prices.value(coin);
    if (!entry.isObject()) {
        throw DomainError::invalid(QStringLiteral("CoinGecko did not return ") + coin
                                   + QStringLiteral(". Check the coin ID."));
    }
    // Read outside the try block: without a price there is no quote, whereas a missing 24-hour
    // change costs only the figure in the subtitle.
    const double price = ProviderData::number(entry, QStringLiteral("usd"));
    RemoteValue value;
    value.value = ProviderData::currency(price, QStringLiteral("USD"));
    try {
        const double change = ProviderData::number(entry, QStringLiteral("usd_24h_change"));
        // A sign always; a half goes to the even digit and the point stays a point, as printf
        // writes it in the C locale.
        const QString figure = formatFixedDecimals(change, 2);
        // The figure brings its own minus, so only the plus has to be added: 0.125 becomes "+0.12%
        // · 24h" and 0 becomes "+0.00% · 24h".
        value.subtitle = (figure.startsWith(u'-') ? figure : u'+' + figure) + QStringLiteral("% \u00B7 24h");
    } catch (const DomainError &) {
        value.subtitle = QStringLiteral("24-hour change unavailable");
    }
    value.symbol = QStringLiteral("cloud.sun.fill");
    value.detail = ProviderData::capitalised(coin) + QStringLiteral(" \u00B7 USD\nMarket data by CoinGecko");
    value.updated = Clock::system().now();
    return value;
}

// The prices of the history, oldest first.
QList<double> history(const QJsonValue &answer)
{
    const QJsonValue prices = JSONMetric::node(answer, QStringLiteral("prices"));
    const DomainError invalid
        = DomainError::invalid(QStringLiteral("CoinGecko did not return valid price history."));
    if (!prices.isArray()) {
        throw invalid;
    }
    QList<std::pair<double, double>> pairs;
    for (const QJsonValue &item : prices.toArray()) {
        const QJsonArray pair = item.toArray();
        if (!item.isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble()
            || !std::isfinite(pair.at(0).toDouble()) || !std::isfinite(pair.at(1).toDouble())) {
            throw invalid;
        }
        pairs.append({ pair.at(0).toDouble(), pair.at(1).toDouble() });
    }
    // Ordered by time alone: times 30, 10, 20 yield the prices of 10, 20, 30. Points with equal
    // times keep the order of the answer.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<double> series;
    series.reserve(pairs.size());
    for (const auto &[time, price] : std::as_const(pairs)) {
        series.append(price);
    }
    return series;
}

} // namespace

QCoro::Task<RemoteValue> read(DockWidget widget, std::optional<QString> key, ServiceContext context)
{
    // The default applies only when the option is missing; an empty option, or one of bare commas,
    // yields no coins and is rejected below.
    QStringList coins
        = widget.options.value(WidgetOption::coin, QStringLiteral("bitcoin")).split(u',', Qt::SkipEmptyParts);
    const bool watchlist = widget.kind == QLatin1String("cryptoWatchlist");
    if (!watchlist) {
        // Other kinds use the first coin alone: "bitcoin,ethereum" becomes "bitcoin".
        coins = coins.mid(0, 1);
    }
    if (coins.isEmpty()) {
        throw DomainError::invalid(QStringLiteral("Enter up to 12 CoinGecko coin IDs separated by commas."));
    }
    QMap<QString, QString> headers;
    if (key && !key->isEmpty()) {
        headers.insert(QStringLiteral("x-cg-demo-api-key"), *key);
    }

    const QUrl priceAddress
        = ProviderData::url(widget.options.value(WidgetOption::endpoint),
                            { { QStringLiteral("ids"), coins.join(u',') },
                              { QStringLiteral("vs_currencies"), QStringLiteral("usd") },
                              { QStringLiteral("include_24hr_change"), QStringLiteral("true") },
                              { QStringLiteral("include_last_updated_at"), QStringLiteral("true") } });
    QCoro::Task<QJsonValue> priceCall
        = RemoteAPI::json(priceAddress, std::nullopt, std::nullopt, true, headers, context.cancellation);
    const QJsonObject prices = ProviderData::object(co_await priceCall);
    QList<RemoteValue> quotes;
    for (const QString &coin : std::as_const(coins)) {
        quotes.append(quote(coin, prices));
    }

    // There is a first quote: coins was checked above, and quote() either returns or throws.
    RemoteValue value = quotes.constFirst();
    if (watchlist) {
        for (qsizetype i = 0; i < coins.size(); ++i) {
            // The quotes were added in the order of the coins, so one index serves both lists.
            const RemoteValue &coin = quotes.at(i);
            value.rows.append(
                { coins.at(i), ProviderData::capitalised(coins.at(i)),
                  coin.value.value_or(QStringLiteral("\u2014")) + QStringLiteral(" \u00B7 ") + coin.subtitle,
                  std::nullopt });
        }
    }
    if (widget.kind == QLatin1String("cryptoChart")) {
        // The chart's address is the service's own, whatever the widget's "endpoint" says.
        const QUrl chart
            = ProviderData::withPath(QUrl(context.hosts.coinGeckoAPI),
                                     { QStringLiteral("api"), QStringLiteral("v3"), QStringLiteral("coins"),
                                       coins.constFirst(), QStringLiteral("market_chart") });
        const QUrl chartAddress
            = ProviderData::url(chart.toString(QUrl::FullyEncoded),
                                { { QStringLiteral("vs_currency"), QStringLiteral("usd") },
                                  { QStringLiteral("days"), QStringLiteral("7") } });
        QCoro::Task<QJsonValue> chartCall
            = RemoteAPI::json(chartAddress, std::nullopt, std::nullopt, true, headers, context.cancellation);
        // A failure here fails the whole reading, even though the price has already been read.
        value.numbers = history(co_await chartCall);
    }
    co_return value;
}

} // namespace CoinGeckoReader
