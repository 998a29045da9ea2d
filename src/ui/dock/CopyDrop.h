#pragma once

class QDropEvent;

// How every drop target of the program takes a drag: as a copy, or as a link where the source
// offers only that, since the program then still only refers to the file. Never as the move a
// source may propose, which tells it (a file manager) that it may delete the original.
namespace CopyDrop {

// Accepts the drag entering, moving over or dropped as a copy or a link; false, refusing it,
// when the source offers neither.
bool take(QDropEvent *event);

} // namespace CopyDrop
