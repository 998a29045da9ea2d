#pragma once

#include "model/configuration/DockConfiguration.h"
#include "platform/RunningApp.h"

#include <QString>

// What the dock calls its items where the user reads or hears them: tool tips, menus, profile
// tabs and what a screen reader says.
namespace DockItemNames {

// A tile: its title, or its kind's name in the catalog.
QString widget(const DockWidget &widget);
// A running app: its name, or "App".
QString app(const RunningApp &app);
QString profile(const DockProfile &profile);
QString addButton();

} // namespace DockItemNames
