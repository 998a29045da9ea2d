#pragma once

class QWidget;

// Bringing one of the program's windows forward, as every opening does.
namespace WindowFront {

// Shows the window, restored from the task bar when it was minimised, raises it and gives it
// the keyboard.
void bring(QWidget *window);

} // namespace WindowFront
