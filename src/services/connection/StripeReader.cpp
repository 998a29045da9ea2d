/*
 * Totals a balance ledger over a fixed window: read() walks the list page by page with a cursor,
 * gathers the transactions, has ProviderData::stripeNet reduce them to one net, and words it
 * through amount(), which scales by exponent(). Both ends of the window are set before the first
 * request, so all pages describe the same span. A walk stopped at the page cap still gives a
 * value, marked as partial.
 */
#include "services/connection/StripeReader.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/ProviderData.h"
#include "services/connection/RemoteAPI.h"

#include <QJsonArray>
#include <QSet>
#include <cmath>

namespace StripeReader {

// The code is upper-cased before the lookup, so "jpy" and "JPY" both give 0. An unknown or empty
// code gives 2.
int exponent(const QString &currency)
{
    // Stripe's published lists. MGA is zero-decimal there too: without it an ariary amount
    // would read a hundred times too small.
    static const QSet<QString> zeroDecimal {
        QStringLiteral("JPY"), QStringLiteral("KRW"), QStringLiteral("VND"), QStringLiteral("CLP"),
        QStringLiteral("XAF"), QStringLiteral("XOF"), QStringLiteral("XPF"), QStringLiteral("BIF"),
        QStringLiteral("DJF"), QStringLiteral("GNF"), QStringLiteral("KMF"), QStringLiteral("MGA"),
        QStringLiteral("PYG"), QStringLiteral("RWF"), QStringLiteral("VUV"),
    };
    static const QSet<QString> threeDecimal { QStringLiteral("BHD"), QStringLiteral("JOD"),
                                              QStringLiteral("KWD"), QStringLiteral("OMR"),
                                              QStringLiteral("TND") };
    const QString code = currency.toUpper();
    if (zeroDecimal.contains(code)) {
        return 0;
    }
    if (threeDecimal.contains(code)) {
        return 3;
    }
    return 2;
}

QString amount(double net, const QString &currency)
{
    // A net of 12345 becomes 123.45 for USD, 12345 for JPY and 12.345 for KWD.
    return ProviderData::currency(net / std::pow(10.0, exponent(currency)), currency.toUpper());
}

QCoro::Task<RemoteValue> read(DockWidget widget, QString key, ServiceContext context)
{
    const QString endpoint = widget.options.value(WidgetOption::endpoint);
    const QString currency = widget.options.value(WidgetOption::currency);
    const QDateTime now = Clock::system().now();
    const qint64 end = now.toSecsSinceEpoch();
    // The window is 30 times 86,400 seconds back from now, not calendar days, and both of its ends
    // are included in the query.
    const QString from = QString::number(end - windowSeconds);
    const QString to = QString::number(end);

    QJsonArray transactions;
    std::optional<QString> cursor;
    bool partial = false;
    for (int pages = 0;;) {
        // Asked before each request, so a job given up between pages does not go on to the next
        // one.
        RemoteAPI::stopIfCancelled(context.cancellation);
        QMap<QString, QString> query { { QStringLiteral("limit"), QStringLiteral("100") },
                                       { QStringLiteral("created[gte]"), from },
                                       { QStringLiteral("created[lte]"), to } };
        if (cursor) {
            query.insert(QStringLiteral("starting_after"), *cursor);
        }
        QCoro::Task<QJsonValue> call = RemoteAPI::json(ProviderData::url(endpoint, query), key, std::nullopt,
                                                       true, {}, context.cancellation);
        const ProviderData::ListPage page = ProviderData::listPage(
            co_await call, QStringLiteral("Stripe did not return a paginated balance ledger."));
        const QJsonArray &items = page.items;
        for (const QJsonValue &item : items) {
            transactions.append(item);
        }
        if (!page.more) {
            break;
        }
        const QJsonValue last
            = items.isEmpty() ? QJsonValue() : items.last().toObject().value(QLatin1String("id"));
        // The next page starts after this page's last id. A page that promises more but is empty
        // has no such id, and an id equal to the cursor just sent would ask for the same page
        // again; both throw instead of giving a total.
        if (!last.isString() || (cursor && *cursor == last.toString())) {
            throw DomainError::invalid(QStringLiteral("Stripe returned an invalid continuation cursor."));
        }
        // Counts just the pages that have a successor. If page 30 is the last one, the loop has
        // already left above and the total is complete; if more follow, the count reaches 30 here
        // and the total is partial. 30 pages of 100 are the 3,000 transactions named in the detail
        // text.
        if (++pages == pageCap) {
            partial = true;
            break;
        }
        cursor = last.toString();
    }

    const double net = ProviderData::stripeNet(transactions, currency);
    const QString code = currency.toUpper();
    RemoteValue value;
    value.value = (partial ? QStringLiteral("Partial \u00B7 ") : QString()) + amount(net, currency);
    value.subtitle = QStringLiteral("Net revenue \u00B7 30 days");
    value.symbol = QStringLiteral("cloud.sun.fill");
    value.detail = code
        + QStringLiteral(
                       " payments less refunds, disputes and fees. Payouts, transfers, reserves and top-ups "
                       "excluded.");
    if (partial) {
        value.detail += QStringLiteral(" More than 3,000 transactions; this is not a complete total.");
    }
    value.updated = Clock::system().now();
    co_return value;
}

} // namespace StripeReader
