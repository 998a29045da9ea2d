#pragma once

#include "model/dock/DockLayout.h"

#include <QString>
#include <optional>

// The fixed names and one-sentence descriptions of the layouts, shown alike by the menus, the
// status panel, the settings and onboarding.
QString title(DockLayout layout);
QString detail(DockLayout layout);
// Whether the layout hands the desktop dock over: hides it while Halvorn shows.
bool handsOver(DockLayout layout);
// The line the layouts that hand the desktop dock over add where the desktop has none.
QString noDesktopDockNote();
std::optional<QString> handOverNote(DockLayout layout, bool desktopDock);

// The texts of the status panel that are built from counts.
namespace MenuBarSummary {

// Failed widgets listed by name; the rest are counted on one line.
constexpr qsizetype attentionRows = 3;

// "Fixed · 1 widget", "Reveal at the Bottom · 12 widgets · Work": the profile's name only when
// there are two or more profiles and it has one.
QString line(DockLayout layout, qsizetype widgets, const QString &profile, qsizetype profiles);
// "and 2 more" under the rows of failed widgets, none while they all have a row.
std::optional<QString> moreLine(qsizetype failing);

} // namespace MenuBarSummary
