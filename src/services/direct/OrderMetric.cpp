/*
 * Turns one order node of a Shopify answer into an OrderMetric, refusing the node as soon as a
 * needed field is missing or has the wrong type, so a partly filled order is never returned.
 */
#include "services/direct/OrderMetric.h"

#include "model/common/DomainError.h"
#include "services/connection/JSONMetric.h"
#include "services/connection/ProviderData.h"

namespace {

DomainError orderIncomplete()
{
    return DomainError::invalid(QStringLiteral("Shopify returned an incomplete order metric."));
}

} // namespace

OrderMetric OrderMetric::decode(const QJsonObject &node)
{
    const QJsonValue id = node.value(QLatin1String("id"));
    if (!id.isString()) {
        throw orderIncomplete();
    }
    const QJsonValue createdAt = node.value(QLatin1String("createdAt"));
    if (!createdAt.isString()) {
        throw orderIncomplete();
    }
    const std::optional<QDateTime> created = ProviderData::date(createdAt.toString());
    if (!created) {
        throw orderIncomplete();
    }
    // The dotted path steps through two nested objects. Amount and currency code are both read
    // from the inner one, so they belong together.
    const QJsonValue money = JSONMetric::node(node, QStringLiteral("currentTotalPriceSet.shopMoney"));
    if (!money.isObject()) {
        throw orderIncomplete();
    }
    const QJsonValue currency = money.toObject().value(QLatin1String("currencyCode"));
    if (!currency.isString()) {
        throw orderIncomplete();
    }
    const double amount = ProviderData::number(money, QStringLiteral("amount"));
    return OrderMetric { id.toString(), *created, amount, currency.toString() };
}
