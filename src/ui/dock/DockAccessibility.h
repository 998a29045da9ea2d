#pragma once

// What screen readers find on a dock: the view is a tool bar whose items are its tiles (each a
// button named as its tool tip is, described by what it shows), its running apps and the add
// button, in the order they stand, each pressed as a click would.
namespace DockAccessibility {

// Puts the dock view's accessible interface in place; once per process, later calls do nothing.
void install();

} // namespace DockAccessibility
