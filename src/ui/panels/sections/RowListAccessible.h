#pragma once

// Screen readers see each drawn row of a RowList as an element of its own: the name, state and
// actions the list gives it, its place on screen, and while it is edited its editor inside it.
namespace RowListAccessible {

// Installs the answer for RowList and the lists made from it; once, before a list is made.
void install();

} // namespace RowListAccessible
