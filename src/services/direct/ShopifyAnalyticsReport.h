#pragma once

#include "services/direct/ShopifyReportPeriod.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <optional>

// A Shopify store's own sales reports for one period, read back exactly: amounts stay decimal
// texts ("0.10" stays 0.10) until they are shown; the chart gets them as doubles.
struct ShopifyAnalyticsReport
{
    QString total;
    QString net;
    QString returns;
    qint64 orders = 0;
    // Absent only when the store reports no orders and no average.
    std::optional<QString> average;
    // That day's total sales for each of the period's dates, in the same order.
    QList<double> daily;

    // Every irregularity of the answer throws DomainError with its sentence.
    static ShopifyAnalyticsReport decode(const QJsonValue &answer, const ShopifyReportPeriod &period);
    // The rows of the report `name`, which must carry `columns`.
    static QJsonArray table(const QJsonObject &answer, const QString &name, const QSet<QString> &columns);
    // An amount as a plain decimal text: an optional sign, digits and an optional fraction.
    static QString decimal(const std::optional<QJsonValue> &value);
    // The amount as currency text in the user's locale; the plain amount and the code when the
    // code cannot be formatted.
    static QString money(const QString &decimal, const QString &currency);
};
