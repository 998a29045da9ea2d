#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

// The days of a Shopify sales report in the store's own calendar, and its two ShopifyQL queries.
struct ShopifyReportPeriod
{
    // One "yyyy-MM-dd" per day, oldest first; the last is today in the store's time zone.
    QStringList dates;
    QString summaryQuery;
    QString trendQuery;

    // Throws DomainError for a length other than 1, 7 or 30 days, or a day the time zone
    // cannot place.
    ShopifyReportPeriod(qint64 days, const QDateTime &now, const QTimeZone &zone);
};
