/*
 * Adds up orders into a period's total, count, average and daily amounts, and words the change
 * between two figures. `aggregate` first drops repeated ids and orders outside the period, then
 * checks currencies, and only then sums, so a refused list gives no partial result. Nothing is
 * kept between calls.
 */
#include "services/direct/OrderSummary.h"

#include "model/common/DomainError.h"

#include <QSet>
#include <charconv>
#include <cmath>

namespace {

// Whole calendar days from `start` to `instant`, truncated toward zero: a day shortened or
// lengthened by a clock change still counts as one.
qint64 orderDaysBetween(const QDateTime &start, const QDateTime &instant, const QTimeZone &zone)
{
    const QDateTime from = start.toTimeZone(zone);
    const QDateTime to = instant.toTimeZone(zone);
    qint64 days = from.date().daysTo(to.date());
    // A last day that is not yet full is taken off: Monday 10:00 to Wednesday 09:00 is two dates
    // apart but gives 1.
    if (days > 0 && to.time() < from.time()) {
        --days;
    } else if (days < 0 && to.time() > from.time()) {
        ++days;
    }
    return days;
}

} // namespace

OrderSummary OrderSummary::aggregate(const QList<OrderMetric> &orders, const QDateTime &start,
                                     const QDateTime &end, int days, const QTimeZone &zone,
                                     const QString &currency)
{
    QSet<QString> seen;
    seen.reserve(orders.size());
    QList<const OrderMetric *> counted;
    for (const OrderMetric &order : orders) {
        if (seen.contains(order.id)) {
            continue;
        }
        // Marked as seen before the period test, so a later copy is skipped even when the first
        // lay outside the period.
        seen.insert(order.id);
        if (order.created >= start && order.created < end) {
            // The pointers refer into `orders`, which must stay unchanged until the last loop is
            // done.
            counted.append(&order);
        }
    }
    for (const OrderMetric *order : std::as_const(counted)) {
        if (order->currency != currency) {
            throw DomainError::invalid(QStringLiteral(
                "The order response contains mixed shop currencies; no combined total is shown."));
        }
    }
    OrderSummary summary;
    for (const OrderMetric *order : std::as_const(counted)) {
        summary.total += order->amount;
    }
    if (!std::isfinite(summary.total)) {
        throw DomainError::invalid(QStringLiteral("The order total is invalid."));
    }
    summary.daily = QList<double>(std::max(days, 0), 0.0);
    for (const OrderMetric *order : std::as_const(counted)) {
        const QDateTime dayStart = order->created.toTimeZone(zone).date().startOfDay(zone);
        if (!dayStart.isValid()) {
            continue;
        }
        const qint64 index = orderDaysBetween(start, dayStart, zone);
        // An order outside the daily range is left out of the days but stays in the total and the
        // count.
        if (index >= 0 && index < days) {
            summary.daily[index] += order->amount;
        }
    }
    summary.count = counted.size();
    if (summary.count > 0) {
        summary.average = summary.total / double(summary.count);
    }
    return summary;
}

QString OrderSummary::comparison(double current, double previous)
{
    // Dividing by the absolute value keeps plus for a rise even from a negative figure: -100 to
    // -50 reads +50.0%. A previous value of zero has no percentage and is worded below.
    if (previous != 0 || std::isnan(previous)) {
        // As printf writes it in the C locale: a half goes to the even neighbour (+12.25 reads
        // +12.2%) and the point stays a point, whatever locale the process runs in.
        const double change = (current - previous) / std::fabs(previous) * 100;
        // Room for the longest finite double: a sign, 309 digits, the point and one decimal.
        char text[400];
        const auto written = std::to_chars(text, text + sizeof text, change, std::chars_format::fixed, 1);
        const QString figure = QString::fromLatin1(text, written.ptr - text);
        return (figure.startsWith(u'-') ? figure : u'+' + figure) + u'%';
    }
    if (current == 0) {
        return QStringLiteral("0%");
    }
    return QStringLiteral("No previous sales");
}
