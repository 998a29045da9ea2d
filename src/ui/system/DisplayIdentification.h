#pragma once

#include <QList>
#include <QWidget>

class Clock;
class QScreen;

// Tells which display is which: each shows its number and its name in its middle for three
// seconds, above other windows, letting every click through. Main thread only.
namespace DisplayIdentification {

inline constexpr int seconds = 3;
inline constexpr int labelWidth = 220;
inline constexpr int labelHeight = 130;

// The label of one display, its number over its name, centred on the screen; not yet shown. It
// deletes itself when closed.
QWidget *makeLabel(int number, const QString &name, QScreen *screen);
// Shows fresh labels on every display, closing any still up, and closes them three seconds
// later on the clock.
void show(Clock &clock);
void show();
// The labels now up, one per display in the system's order.
QList<QWidget *> labels();

} // namespace DisplayIdentification
