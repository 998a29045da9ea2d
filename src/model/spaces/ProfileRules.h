#pragma once

#include "model/configuration/DockConfiguration.h"
#include "model/spaces/ProfileRule.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// Helpers for showing and matching profile rules.
namespace ProfileRules {

struct Components
{
    // 1 (Sunday) to 7 (Saturday).
    int weekday = 1;
    // Hour × 60 + minute.
    int minutes = 0;
};

// The weekday and minute of the day of an instant, in the local time zone.
Components components(const QDateTime &instant);

// Whether a schedule rule's days and minute window hold the given weekday and minute.
bool matches(const ProfileRule &rule, const Components &at);

// One line for the settings: "Every day, 09:00 to 17:00", "Mon, Fri, 22:00 to 06:00".
QString describe(const ProfileRule &rule);

// The profile the first enabled schedule rule that matches the instant names, when that
// profile exists; nothing when no rule applies.
std::optional<QUuid> scheduledProfile(const DockConfiguration &configuration, const QDateTime &at);

} // namespace ProfileRules
