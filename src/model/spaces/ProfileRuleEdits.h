#pragma once

#include "model/configuration/DockConfiguration.h"
#include "model/spaces/ProfileRule.h"

#include <QString>
#include <QUuid>

// What the settings' list of switching rules does to a configuration. Each edit changes the
// rules in the desktop options (a complete set of them, the defaults when there were none) and
// says whether it changed anything, so that the caller writes the configuration only then.
namespace ProfileRuleEdits {

// A schedule for the first profile of the list, on every day from 09:00 to 17:00, appended last
// so that it has the lowest priority. Nothing without a profile.
bool addSchedule(DockConfiguration &configuration);
// The first rule with the id; nothing when it is gone.
bool setEnabled(DockConfiguration &configuration, const QUuid &rule, bool enabled);
// Every rule with the id; the others keep their order.
bool remove(DockConfiguration &configuration, const QUuid &rule);

// The name of the profile a rule switches to, or "A deleted profile".
QString targetName(const DockConfiguration &configuration, const ProfileRule &rule);

} // namespace ProfileRuleEdits
