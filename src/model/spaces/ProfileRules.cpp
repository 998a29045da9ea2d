/*
 * Finds the profile that the schedule rules name for a moment, and words rules for display.
 * scheduledProfile turns the instant into a weekday and minute with components, then asks matches
 * about the enabled schedule rules in list order, so a rule's position is its priority. Focus
 * rules are worded by describe but take no part in that search.
 */
#include "model/spaces/ProfileRules.h"

#include "model/common/DisplayText.h"
#include "model/common/UserLocale.h"

#include <QLocale>
#include <QSet>
#include <algorithm>

namespace ProfileRules {

Components components(const QDateTime &instant)
{
    // Converted first, since the date as well as the hour can differ between time zones. Below,
    // Sunday gives 7 % 7 + 1 = 1, Monday 2 and Saturday 7.
    const QDateTime local = instant.toLocalTime();
    // Qt counts Monday as 1 and Sunday as 7; rules count Sunday as 1.
    const int weekday = local.date().dayOfWeek() % 7 + 1;
    return Components { weekday, local.time().hour() * 60 + local.time().minute() };
}

bool matches(const ProfileRule &rule, const Components &at)
{
    // An equal start and end make an empty window, not a whole day. Without this test they would
    // reach the last return, which would then hold for every minute.
    if (!rule.days.contains(at.weekday) || rule.startMinutes == rule.endMinutes) {
        return false;
    }
    if (rule.startMinutes < rule.endMinutes) {
        // The end is exclusive, so windows that meet do not overlap: 540 to 1020 holds 1019 but
        // not 1020.
        return rule.startMinutes <= at.minutes && at.minutes < rule.endMinutes;
    }
    // The window runs past midnight.
    return at.minutes >= rule.startMinutes || at.minutes < rule.endMinutes;
}

namespace {

// 1350 gives "22:30". The hour wraps at 24, so 1440 gives "00:00".
QString clockText(qint64 minutes)
{
    // Whole division and remainder truncate toward zero, as in C.
    return QString::asprintf("%02lld:%02lld", static_cast<long long>((minutes / 60) % 24),
                             static_cast<long long>(minutes % 60));
}

} // namespace

QString describe(const ProfileRule &rule)
{
    if (rule.trigger == ProfileRule::Trigger::focus) {
        if (!rule.focusIdentifier) {
            return QStringLiteral("While a Focus is on");
        }
        return QStringLiteral("While ") + DisplayText::quoted(*rule.focusIdentifier)
            + QStringLiteral(" is on");
    }
    // Compared as a set, so neither order nor repeated days keep a full week from reading "Every
    // day".
    const QSet<qint64> daySet(rule.days.begin(), rule.days.end());
    QString days;
    if (daySet == QSet<qint64> { 1, 2, 3, 4, 5, 6, 7 }) {
        days = QStringLiteral("Every day, ");
    } else {
        QList<qint64> sorted = rule.days;
        std::sort(sorted.begin(), sorted.end());
        QStringList names;
        const QLocale locale = UserLocale::of(UserLocale::Category::time);
        for (const qint64 day : sorted) {
            // Numbers outside the week are dropped from the text, as they have no day name.
            if (day >= 1 && day <= 7) {
                // Day 1 is Sunday, which QLocale numbers 7.
                names.append(locale.dayName(day == 1 ? 7 : static_cast<int>(day) - 1, QLocale::ShortFormat));
            }
        }
        days = names.join(QStringLiteral(", ")) + QStringLiteral(", ");
    }
    return days + clockText(rule.startMinutes) + QStringLiteral(" to ") + clockText(rule.endMinutes);
}

std::optional<QUuid> scheduledProfile(const DockConfiguration &configuration, const QDateTime &at)
{
    // The list order is kept, and without rules the time is not converted at all.
    const QList<ProfileRule> rules = configuration.desktopOptions().profileRules;
    if (rules.isEmpty()) {
        return std::nullopt;
    }
    const Components now = components(at);
    for (const ProfileRule &rule : rules) {
        if (rule.trigger != ProfileRule::Trigger::schedule || !rule.enabled || !matches(rule, now)) {
            continue;
        }
        const bool exists
            = std::any_of(configuration.profiles.cbegin(), configuration.profiles.cend(),
                          [&rule](const DockProfile &profile) { return profile.id == rule.profileID; });
        // A matching rule whose profile is gone does not end the search; a later rule can still
        // apply.
        if (exists) {
            return rule.profileID;
        }
    }
    return std::nullopt;
}

} // namespace ProfileRules
