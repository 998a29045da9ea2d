#pragma once

#include <QString>
#include <optional>

// The X11 display the program runs on, looked at before Qt connects to it (Qt ends the process
// when it cannot).
namespace X11Display {

// Nothing when the display that DISPLAY names can be opened; otherwise one line that says why
// Halvorn cannot run.
std::optional<QString> unreachable();

} // namespace X11Display
