/*
 * Edits the switching rules by one pattern: copy the desktop options out of the configuration,
 * change the copy, and hand it back with setDesktopOptions. Until that last step the configuration
 * is untouched, so an edit that finds no profile or no matching rule returns false and leaves it
 * as it was.
 */
#include "model/spaces/ProfileRuleEdits.h"

namespace ProfileRuleEdits {

namespace {

// Minutes of the day, 540 and 1020. The end is exclusive when rules are matched, so 16:59 is the
// last minute covered.
constexpr qint64 scheduleStart = 9 * 60;
constexpr qint64 scheduleEnd = 17 * 60;

} // namespace

bool addSchedule(DockConfiguration &configuration)
{
    if (configuration.profiles.isEmpty()) {
        return false;
    }
    ProfileRule rule;
    rule.id = QUuid::createUuid();
    // first() needs a list that is not empty, which the check above ensures.
    rule.profileID = configuration.profiles.first().id;
    rule.trigger = ProfileRule::Trigger::schedule;
    rule.enabled = true;
    rule.days = ProfileRule::everyDay();
    rule.startMinutes = scheduleStart;
    rule.endMinutes = scheduleEnd;
    rule.focusIdentifier.reset();
    DesktopOptions options = configuration.desktopOptions();
    options.profileRules.append(rule);
    configuration.setDesktopOptions(options);
    return true;
}

bool setEnabled(DockConfiguration &configuration, const QUuid &rule, bool enabled)
{
    DesktopOptions options = configuration.desktopOptions();
    for (ProfileRule &candidate : options.profileRules) {
        if (candidate.id == rule) {
            candidate.enabled = enabled;
            configuration.setDesktopOptions(options);
            return true;
        }
    }
    return false;
}

bool remove(DockConfiguration &configuration, const QUuid &rule)
{
    DesktopOptions options = configuration.desktopOptions();
    // removeIf works on the copy and returns how many rules it took out; with zero there is
    // nothing to hand back.
    if (options.profileRules.removeIf([&](const ProfileRule &candidate) { return candidate.id == rule; })
        == 0) {
        return false;
    }
    configuration.setDesktopOptions(options);
    return true;
}

QString targetName(const DockConfiguration &configuration, const ProfileRule &rule)
{
    for (const DockProfile &profile : configuration.profiles) {
        if (profile.id == rule.profileID) {
            return profile.name;
        }
    }
    // A rule can outlive its profile; ProfileRules::scheduledProfile passes over such a rule.
    return QStringLiteral("A deleted profile");
}

} // namespace ProfileRuleEdits
