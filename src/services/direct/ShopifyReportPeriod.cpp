/*
 * Turns a day count and a moment into calendar dates and two query texts, all inside the
 * constructor. The dates come first because both queries take their range from the two ends of
 * that list.
 */
#include "services/direct/ShopifyReportPeriod.h"

#include "model/common/DomainError.h"

ShopifyReportPeriod::ShopifyReportPeriod(qint64 days, const QDateTime &now, const QTimeZone &zone)
{
    if (days != 1 && days != 7 && days != 30) {
        throw DomainError::invalid(QStringLiteral("Choose a period of 1, 7, or 30 days."));
    }
    // Calendar dates, not 24-hour steps: a day across a clock change is still one day.
    const QDate today = now.toTimeZone(zone).date();
    if (!today.isValid()) {
        throw DomainError::invalid(QStringLiteral("The reporting period could not be calculated."));
    }
    // For 7 days the offset runs from -6 to 0, seven dates ending today; for 1 day it starts at 0
    // and gives today alone.
    for (qint64 offset = 1 - days; offset <= 0; ++offset) {
        const QDate day = today.addDays(offset);
        if (!day.isValid()) {
            throw DomainError::invalid(QStringLiteral("The reporting period could not be calculated."));
        }
        dates.append(day.toString(QStringLiteral("yyyy-MM-dd")));
    }
    const QString range
        = QStringLiteral("SINCE ") + dates.constFirst() + QStringLiteral(" UNTIL ") + dates.constLast();
    summaryQuery
        = QStringLiteral("FROM sales SHOW total_sales, net_sales, returns, orders, average_order_value ")
        + range;
    trendQuery = QStringLiteral("FROM sales SHOW total_sales TIMESERIES day ") + range
        + QStringLiteral(" ORDER BY day ASC");
}
