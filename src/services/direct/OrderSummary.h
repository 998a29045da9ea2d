#pragma once

#include "services/direct/OrderMetric.h"

#include <QList>
#include <QTimeZone>
#include <optional>

// The paid-order statistics of one period of a Shopify store, counted in the store's time zone.
struct OrderSummary
{
    double total = 0;
    qint64 count = 0;
    // Absent when no order counts.
    std::optional<double> average;
    // One entry per day of the period, day 0 beginning at the period's start.
    QList<double> daily;

    // Folds the orders created from `start` up to (not including) `end`. Of several orders with
    // the same id only the first counts. Throws DomainError for mixed currencies in the period
    // or a total that is not finite.
    static OrderSummary aggregate(const QList<OrderMetric> &orders, const QDateTime &start,
                                  const QDateTime &end, int days, const QTimeZone &zone,
                                  const QString &currency);

    // The change of `current` against `previous`, such as "+12.5%", "0%" or "No previous sales".
    static QString comparison(double current, double previous);
};
