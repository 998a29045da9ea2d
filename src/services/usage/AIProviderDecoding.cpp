// The decoding of each usage endpoint's answer into usage windows.
#include "model/common/DomainError.h"
#include "services/connection/JSONMetric.h"
#include "services/connection/ProviderData.h"
#include "services/usage/AIProvider.h"
#include "services/usage/UsageWindow.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// For an answer that has the expected shape but yields no window; a wrong shape gets a message of
// its own from each provider's reader.
const QString noUsageWindows = QStringLiteral("This account has not reported readable usage windows.");

// A used share the gauges can draw: finite and not negative (above 100 stays).
double checkedShare(double used)
{
    // NaN is not less than zero, so the sign test alone would let it through.
    if (!std::isfinite(used) || used < 0) {
        throw DomainError::invalid(QStringLiteral("Invalid usage percentage."));
    }
    return used;
}

// A reset time: a date text, or seconds since 1970 (milliseconds beyond 10^12). Anything else,
// or a time no date can hold, is no reset time rather than a failure.
std::optional<QDateTime> decodedReset(const QJsonValue &member)
{
    if (member.isString()) {
        return ProviderData::date(member.toString());
    }
    if (!member.isDouble()) {
        return std::nullopt;
    }
    double seconds = member.toDouble();
    // For example 1,700,000,000,000 is taken as milliseconds and becomes 1,700,000,000 seconds, in
    // November 2023, while 1,700,000,000 is left as it is. Exactly 10^12 still counts as seconds.
    if (seconds > 1'000'000'000'000.0) {
        seconds /= 1000;
    }
    // About 100,000 years either way: well inside what QDateTime holds and a qint64 of
    // milliseconds can carry.
    constexpr double furthest = 3.2e12;
    // Has to come before the rounding below: llround of a value that does not fit its result type
    // gives no defined number.
    if (!std::isfinite(seconds) || std::abs(seconds) > furthest) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC);
}

// A window that is absent or null is skipped, since an account need not have all of them. One that
// is present with an invalid share fails the whole answer. The table's order is the order of the
// windows.
QList<UsageWindow> claudeWindows(const QJsonObject &root)
{
    static const QList<std::pair<QLatin1StringView, QString>> members {
        { QLatin1StringView("five_hour"), QStringLiteral("5 hours") },
        { QLatin1StringView("seven_day"), QStringLiteral("7 days") },
        { QLatin1StringView("seven_day_sonnet"), QStringLiteral("Sonnet · 7 days") },
        { QLatin1StringView("seven_day_opus"), QStringLiteral("Opus · 7 days") },
    };
    QList<UsageWindow> windows;
    for (const auto &[member, label] : members) {
        const QJsonValue window = root.value(member);
        if (!window.isObject()) {
            continue;
        }
        const double used = checkedShare(ProviderData::number(window, QStringLiteral("utilization")));
        // The window's length in minutes: 5 × 60 = 300 for the five-hour window and 7 × 24 × 60 =
        // 10,080 for the weekly ones.
        windows.append({ member, label, used, member == QLatin1String("five_hour") ? 300.0 : 10'080.0,
                         decodedReset(window.toObject().value(QLatin1String("resets_at"))) });
    }
    return windows;
}

// The "usage" object itself is required, but each window in it may be missing. If none is there
// the list comes back empty, and decode turns that into an error.
QList<UsageWindow> openCodeWindows(const QJsonObject &root)
{
    const QJsonValue usage = root.value(QLatin1String("usage"));
    if (!usage.isObject()) {
        throw DomainError::invalid(QStringLiteral("OpenCode did not return Go usage windows."));
    }
    static const QList<std::pair<QLatin1StringView, QString>> members {
        { QLatin1StringView("rolling"), QStringLiteral("5 hours") },
        { QLatin1StringView("weekly"), QStringLiteral("Week") },
        { QLatin1StringView("monthly"), QStringLiteral("Month") },
    };
    QList<UsageWindow> windows;
    for (const auto &[member, label] : members) {
        const QJsonValue window = usage.toObject().value(member);
        if (!window.isObject()) {
            continue;
        }
        const double used = checkedShare(ProviderData::number(window, QStringLiteral("percent")));
        // No length is given for these windows; they carry only their share and reset time.
        windows.append({ member, label, used, std::nullopt,
                         decodedReset(window.toObject().value(QLatin1String("resetsAt"))) });
    }
    return windows;
}

// A type not known here is shown under its own name, so a new kind of limit still appears; only a
// type that is not text falls back to "Quota".
QString glmLabel(const QJsonValue &type)
{
    if (!type.isString()) {
        return QStringLiteral("Quota");
    }
    const QString text = type.toString();
    if (text == QLatin1String("TOKENS_LIMIT")) {
        return QStringLiteral("Token allowance");
    }
    if (text == QLatin1String("TIME_LIMIT")) {
        return QStringLiteral("Tool allowance");
    }
    return text;
}

QList<UsageWindow> glmWindows(const QJsonObject &root)
{
    const QJsonValue limits = JSONMetric::node(root, QStringLiteral("data.limits"));
    const QJsonArray items = limits.toArray();
    // toArray() of a non-array is an empty array, for which all_of is true, so isArray() is what
    // catches a missing list. A real but empty list passes here and is refused later by decode.
    if (!limits.isArray()
        || !std::all_of(items.begin(), items.end(), [](const QJsonValue &item) { return item.isObject(); })) {
        throw DomainError::invalid(QStringLiteral("Z.ai did not return Coding Plan quotas."));
    }
    QList<UsageWindow> windows;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject limit = items.at(i).toObject();
        const double used = checkedShare(ProviderData::number(limit, QStringLiteral("percentage")));
        // The id is the limit's position, "glm.0", "glm.1" and so on, which keeps two limits of
        // the same type apart. It follows the order of the answer, so a limit that moves in the
        // list changes its id.
        windows.append({ QStringLiteral("glm.") + QString::number(i),
                         glmLabel(limit.value(QLatin1String("type"))), used, std::nullopt,
                         decodedReset(limit.value(QLatin1String("nextResetTime"))) });
    }
    return windows;
}

// An account whose every allowance is unlimited has no window to show, only that fact.
RemoteValue copilotUnlimited(const QStringList &names, const QDateTime &now)
{
    RemoteValue value;
    value.value = QStringLiteral("Unlimited");
    value.subtitle = QStringLiteral("Included allowance");
    value.symbol = QStringLiteral("cloud.sun.fill");
    value.detail = names.join(QStringLiteral(", "));
    value.updated = now;
    return value;
}

// Returns a finished value instead of windows, unlike the other readers, because an account with
// only unlimited allowances has no window to hand back.
RemoteValue copilotValue(const QJsonObject &root, const QDateTime &now)
{
    const QJsonValue snapshots = root.value(QLatin1String("quota_snapshots"));
    const QJsonObject quotas = snapshots.toObject();
    if (!snapshots.isObject() || !std::all_of(quotas.begin(), quotas.end(), [](const QJsonValue &quota) {
            return quota.isObject();
        })) {
        throw DomainError::invalid(QStringLiteral(
            "GitHub did not report a measurable individual Copilot allowance. Check Copilot settings."));
    }
    // One reset date serves all quotas. The choice goes by the key's presence and not its content:
    // a UTC member that is present but null still wins and gives no reset time.
    const QJsonValue resetSource = root.contains(QLatin1String("quota_reset_date_utc"))
        ? root.value(QLatin1String("quota_reset_date_utc"))
        : root.value(QLatin1String("quota_reset_date"));
    QList<UsageWindow> windows;
    QStringList unlimited;
    // QJsonObject keeps its keys sorted by plain comparison.
    for (auto quota = quotas.begin(); quota != quotas.end(); ++quota) {
        const QString name = quota.key();
        // replace() works in place, so it is given a copy; the unchanged name remains the window's
        // id.
        const QString spaced = QString(name).replace(u'_', u' ');
        // Tested before the percentage, so an unlimited quota never becomes a window, even if it
        // reports a remaining share.
        if (quota.value().toObject().value(QLatin1String("unlimited")) == QJsonValue(true)) {
            unlimited.append(spaced);
            continue;
        }
        double remaining = 0;
        try {
            remaining = ProviderData::number(quota.value(), QStringLiteral("percent_remaining"));
        } catch (const DomainError &) {
            // A quota without a readable percentage is left out and the others still count; if
            // none remains, the checks after the loop decide what is shown.
            continue;
        }
        // The service reports what is left and the gauges show what is used: 75 remaining gives 25
        // used. A remainder of 120 would give -20 and is held at 0, while -10 gives 110, which
        // stays as overuse.
        windows.append({ name, ProviderData::capitalised(spaced), std::max(100 - remaining, 0.0),
                         std::nullopt, decodedReset(resetSource) });
    }
    // Only when nothing was measured. With at least one window the unlimited names are dropped and
    // the windows alone make the value.
    if (windows.isEmpty() && !unlimited.isEmpty()) {
        return copilotUnlimited(unlimited, now);
    }
    if (windows.isEmpty()) {
        throw DomainError::invalid(noUsageWindows);
    }
    return UsageWindow::summary(windows, now);
}

QList<UsageWindow> cursorWindows(const QJsonObject &root)
{
    // Reading through a missing "individualUsage" is harmless here, as it yields an undefined
    // plan; the check below then refuses it.
    const QJsonValue plan
        = root.value(QLatin1String("individualUsage")).toObject().value(QLatin1String("plan"));
    if (!root.value(QLatin1String("individualUsage")).isObject() || !plan.isObject()) {
        throw DomainError::invalid(
            QStringLiteral("Cursor did not report a measurable subscription allowance."));
    }
    double used = 0;
    try {
        // The reported percentage is preferred. If it cannot be read, the share is worked out from
        // the amounts: 5 used of 20 gives 25. A failure to read those amounts is not caught and
        // ends the decoding.
        used = ProviderData::number(plan, QStringLiteral("totalPercentUsed"));
    } catch (const DomainError &) {
        const double spent = ProviderData::number(plan, QStringLiteral("used"));
        const double limit = ProviderData::number(plan, QStringLiteral("limit"));
        // Keeps the division below from a zero or negative limit; written as a negation so that
        // NaN is refused too.
        if (!(limit > 0)) {
            throw DomainError::invalid(QStringLiteral("Cursor has not reported an allowance limit."));
        }
        used = spent / limit * 100;
    }
    // The share is checked here, after both ways of getting it, so a negative amount spent is
    // refused as well.
    return { { QStringLiteral("cursor.plan"), QStringLiteral("Plan allowance"), checkedShare(used),
               std::nullopt, decodedReset(root.value(QLatin1String("billingCycleEnd"))) } };
}

QList<UsageWindow> grokWindows(const QJsonObject &root)
{
    const double used = checkedShare(ProviderData::number(root, QStringLiteral("creditUsagePercent")));
    return { { QStringLiteral("grok.credits"), QStringLiteral("Credits"), used, std::nullopt,
               decodedReset(root.value(QLatin1String("billingPeriodEnd"))) } };
}

} // namespace

// Each case either fills the windows for the shared ending below, returns its own value (Copilot)
// or throws (Cursor team, whose usage is totalled across pages by fetch).
RemoteValue AIProvider::decode(const QJsonValue &answer, const QDateTime &now) const
{
    const QJsonObject root = ProviderData::object(answer);
    QList<UsageWindow> windows;
    switch (m_case) {
    case claude:
        windows = claudeWindows(root);
        break;
    case openCode:
        windows = openCodeWindows(root);
        break;
    case glm:
        windows = glmWindows(root);
        break;
    case copilot:
        return copilotValue(root, now);
    case cursorPersonal:
        windows = cursorWindows(root);
        break;
    case cursorTeam:
        throw DomainError::invalid(QStringLiteral("Use the paginated team-usage connection."));
    case grok:
        windows = grokWindows(root);
        break;
    }
    // Reached with an empty list for Claude, OpenCode and GLM only: the Cursor and Grok readers
    // return exactly one window or throw.
    if (windows.isEmpty()) {
        throw DomainError::invalid(noUsageWindows);
    }
    return UsageWindow::summary(windows, now);
}
