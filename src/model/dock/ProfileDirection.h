#pragma once

// Which way the dock's content slides when the active profile changes.
namespace ProfileDirection {

// True for a move towards higher indices (wrapping from the last profile to the first): the
// shorter way around the ring of `count` profiles; a tie goes forward when `from` < `to`.
bool isForward(int from, int to, int count);

} // namespace ProfileDirection
