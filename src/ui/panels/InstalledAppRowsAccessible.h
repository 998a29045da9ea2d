#pragma once

// Screen readers see each drawn row of the installed-application list as a button named after
// its app, with its place on screen and a press action that opens the app.
namespace InstalledAppRowsAccessible {

// Installs the answer for InstalledAppRows; once, before the list is made.
void install();

} // namespace InstalledAppRowsAccessible
