#pragma once

// Whether windows can be see-through on the display the program draws to: a compositor runs and
// the screen offers windows an alpha channel. Where the program draws through no X server
// (another window system, or offscreen), it answers true: there is nothing to cut.
namespace Compositing {

bool running();

} // namespace Compositing
