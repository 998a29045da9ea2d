/*
 * Turns the JSON result of the rate-limit request into usage windows, and those into one
 * RemoteValue. windows() first settles on a list of limits, taken from the map by id or else from
 * the single entry, then reads up to two windows from each. The percentage used is required and a
 * bad one fails the whole result, while a duration or reset time that cannot be read leaves the
 * window in place without it.
 */
#include "services/usage/CodexUsageData.h"

#include "model/common/DomainError.h"
#include "services/connection/ProviderData.h"

#include <QJsonObject>
#include <algorithm>
#include <cstdio>

namespace {

// For members that a window can do without: the DomainError becomes an empty value, and other
// exceptions pass through.
std::optional<double> codexOptionalNumber(const QJsonValue &window, const QString &member)
{
    try {
        return ProviderData::number(window, member);
    } catch (const DomainError &) {
        return std::nullopt;
    }
}

// A whole number and its unit as printf writes it: a half goes to the even neighbour (150
// minutes read 2h). Room for the largest double written out in full.
QString codexWhole(double amount, char unit)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.0f%c", amount, unit);
    return QString::fromLatin1(text);
}

// Picks the unit before rounding: 45 minutes read 45m, 300 read 5h, 10080 read 7d, and 1439 reads
// 24h because it is still below a day. Without a duration the key is the label, so primary reads
// Primary. The key must not be empty.
QString codexDurationText(const std::optional<double> &minutes, const QString &key)
{
    if (!minutes) {
        return key.at(0).toUpper() + key.mid(1);
    }
    if (*minutes >= 1440) {
        return codexWhole(*minutes / 1440, 'd');
    }
    if (*minutes >= 60) {
        return codexWhole(*minutes / 60, 'h');
    }
    return codexWhole(*minutes, 'm');
}

// The resets come in whole seconds; beyond what a date holds there is no reset time.
std::optional<QDateTime> codexReset(const std::optional<double> &seconds)
{
    // Checked before the multiplication: 3.2e12 seconds make 3.2e15 milliseconds, which fits a
    // qint64 with room to spare.
    constexpr double furthest = 3.2e12;
    if (!seconds || std::abs(*seconds) > furthest) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000)), Qt::UTC);
}

} // namespace

namespace CodexUsageData {

QList<UsageWindow> windows(const QJsonValue &result)
{
    const QJsonObject root = ProviderData::object(result);
    QList<std::pair<QString, QJsonObject>> limits;
    const QJsonValue byId = root.value(QLatin1String("rateLimitsByLimitId"));
    const QJsonObject ids = byId.toObject();
    // A single entry that is not an object discards the whole map, and the lone `rateLimits`
    // object is used as it is for a missing or empty map.
    const bool usesIds = byId.isObject() && !ids.isEmpty()
        && std::all_of(ids.begin(), ids.end(), [](const QJsonValue &limit) { return limit.isObject(); });
    if (usesIds) {
        // QJsonObject keeps its keys in plain ascending order.
        for (auto limit = ids.begin(); limit != ids.end(); ++limit) {
            limits.append({ limit.key(), limit.value().toObject() });
        }
    } else if (const QJsonValue single = root.value(QLatin1String("rateLimits")); single.isObject()) {
        const QJsonValue id = single.toObject().value(QLatin1String("limitId"));
        limits.append({ id.isString() ? id.toString() : QStringLiteral("codex"), single.toObject() });
    }

    QList<UsageWindow> found;
    for (const auto &[id, limit] : std::as_const(limits)) {
        const QJsonValue name = limit.value(QLatin1String("limitName"));
        for (const QString &key : { QStringLiteral("primary"), QStringLiteral("secondary") }) {
            const QJsonValue window = limit.value(key);
            if (!window.isObject()) {
                continue;
            }
            const double used = ProviderData::number(window, QStringLiteral("usedPercent"));
            if (used < 0) {
                throw DomainError::invalid(QStringLiteral("Codex returned a negative usage percentage."));
            }
            const std::optional<double> minutes
                = codexOptionalNumber(window, QStringLiteral("windowDurationMins"));
            const std::optional<double> reset = codexOptionalNumber(window, QStringLiteral("resetsAt"));
            // The key is part of the id, so the two windows of one limit stay distinct. An unnamed
            // limit codex with a primary window of 300 minutes gets the id codex.primary and the
            // label codex · 5h.
            found.append({ id + u'.' + key,
                           (name.isString() ? name.toString() : id) + QStringLiteral(" · ")
                               + codexDurationText(minutes, key),
                           used, minutes, codexReset(reset) });
        }
    }
    // Also reached when limits exist but none has a primary or secondary object.
    if (found.isEmpty()) {
        throw DomainError::invalid(QStringLiteral("Usage windows are unavailable for this Codex account."));
    }
    return found;
}

RemoteValue value(const QJsonValue &result, const QDateTime &now)
{
    return UsageWindow::summary(windows(result), now);
}

} // namespace CodexUsageData
