#pragma once

#include <QList>
#include <QString>
#include <optional>

// The desktop permissions Halvorn's features depend on, in the order the Privacy section lists
// them. Each is stored and identified by its case name.
enum class Permission
{
    accessibility,
    screenRecording,
    microphone,
    calendar,
    reminders,
};

namespace Permissions {

const QList<Permission> &all();
// The case name: "accessibility", "screenRecording", ...
QString toString(Permission permission);
// Only an exact case name gives a permission.
std::optional<Permission> fromString(const QString &text);
// What the user reads on its row: its name, and what it is needed for.
QString title(Permission permission);
QString explanation(Permission permission);

} // namespace Permissions
