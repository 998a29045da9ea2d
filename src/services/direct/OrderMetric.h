#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// One order of a Shopify store as the paid-orders report counts it.
struct OrderMetric
{
    // The store's identifier, as returned; it identifies the order across pages.
    QString id;
    QDateTime created;
    // The current total in the shop's money, including taxes and later returns.
    double amount = 0;
    // The code of that amount, exactly as returned.
    QString currency;

    // One node of the orders query; an unusable node throws DomainError.
    static OrderMetric decode(const QJsonObject &node);
};
