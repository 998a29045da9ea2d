#pragma once

// Screen readers find the status panel among the program's windows while it is shown, and see
// its drawn controls (the gear, the layout and profile buttons, the message's close button and
// the action rows) as buttons with names, places and a press action.
namespace MenuBarPanelAccessible {

// Installs the answers for the application and MenuBarPanelView; once, before the panel is made.
void install();

} // namespace MenuBarPanelAccessible
