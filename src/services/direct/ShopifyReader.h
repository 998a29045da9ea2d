#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/direct/DirectContext.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QTimeZone>
#include <QUrl>
#include <qcoro/qcorotask.h>

// The reading of a Shopify widget on the store's own Admin GraphQL address: the store's time
// zone and currency first, then its paid orders or its own sales reports. The access token
// travels only in "X-Shopify-Access-Token", to the widget's saved https store address, and no
// redirect is followed. Every error passes unchanged.
namespace ShopifyReader {

// Orders pages read at most per refresh, and the orders each holds.
inline constexpr int orderPageCap = 50;
inline constexpr int orderPageSize = 100;

QCoro::Task<RemoteValue> read(DockWidget widget, QString token, DirectContext context);

// One GraphQL document sent to the store; the decoded answer.
QCoro::Task<QJsonValue> request(QUrl url, QMap<QString, QString> headers, QJsonObject body,
                                DirectContext context);

QCoro::Task<RemoteValue> orders(DockWidget widget, QString token, QUrl url, QTimeZone zone, QString timeZone,
                                QString currency, DirectContext context);

QCoro::Task<RemoteValue> analytics(DockWidget widget, QString token, QUrl url, QTimeZone zone,
                                   QString currency, DirectContext context);

// The widget's period length: a whole number with an optional sign, 7 when absent or unreadable.
qint64 periodDays(const DockWidget &widget);

} // namespace ShopifyReader
