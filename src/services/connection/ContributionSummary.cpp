/*
 * Reads the calendar's weeks into a map from day text to count and derives the figures from that
 * map. Since "yyyy-MM-dd" texts sort in date order, the map's own order yields the daily list
 * oldest first without a sort. Today, the seven days and the streak look their days up by text,
 * and a day missing from the map counts as 0.
 */
#include "services/connection/ContributionSummary.h"

#include "model/common/DomainError.h"
#include "services/connection/ProviderData.h"

#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <cmath>

namespace {

DomainError invalidCount()
{
    return DomainError::invalid(QStringLiteral("Invalid contribution count."));
}

} // namespace

ContributionSummary ContributionSummary::decode(const QJsonArray &weeks, const QDateTime &now,
                                                const QTimeZone &zone)
{
    // Anchored at the very end: "$" alone would let a date with a trailing line break through.
    static const QRegularExpression datePattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    // 2^63 is the first double past the 64-bit range, so the cast below is always defined.
    constexpr double beyond = 9'223'372'036'854'775'808.0;

    QMap<QString, qint64> counts;
    for (const QJsonValue &week : weeks) {
        const QJsonValue days = week.toObject().value(QLatin1String("contributionDays"));
        const QJsonArray list = days.toArray();
        // A week is used whole or not at all: one entry that is not an object skips the week,
        // while a bad day in a week of objects throws.
        const bool objects = days.isArray()
            && std::all_of(list.begin(), list.end(), [](const QJsonValue &day) { return day.isObject(); });
        if (!objects) {
            continue;
        }
        for (const QJsonValue &day : list) {
            const QJsonValue date = day.toObject().value(QLatin1String("date"));
            if (!date.isString() || !datePattern.match(date.toString()).hasMatch()) {
                throw DomainError::invalid(QStringLiteral("GitHub did not return contribution dates."));
            }
            const double count = ProviderData::number(day, QStringLiteral("contributionCount"));
            // The last test also catches NaN, which passes the first two.
            if (count < 0 || count >= beyond || count != std::round(count)) {
                throw invalidCount();
            }
            counts.insert(date.toString(), static_cast<qint64>(count));
        }
    }

    // Days are added to the local date, so across a daylight-saving change a day is still one.
    const QDate local = now.toTimeZone(zone).date();
    const auto countOn = [&](int offset) {
        return counts.value(local.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")), 0);
    };

    ContributionSummary summary;
    summary.today = countOn(0);
    // A day still without contributions does not end the streak: with 0 today, 3 yesterday, 1 the
    // day before and 0 before that, counting starts at offset -1 and gives 2.
    for (int offset = summary.today > 0 ? 0 : -1; offset >= -streakReach && countOn(offset) > 0; --offset) {
        ++summary.streak;
    }
    for (int offset = 0; offset > -7; --offset) {
        // Each count fits 64 bits alone, but seven large ones may not fit as a sum.
        if (qAddOverflow(summary.lastSevenDays, countOn(offset), &summary.lastSevenDays)) {
            throw invalidCount();
        }
    }
    summary.daily.reserve(counts.size());
    for (const qint64 count : std::as_const(counts)) {
        summary.daily.append(double(count));
    }
    return summary;
}
