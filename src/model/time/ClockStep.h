#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QtGlobal>
#include <chrono>
#include <optional>

// What the wall clock being set (by hand, by a time server) does to the timers. Their deadlines
// and starts are kept as wall-clock instants, which stored files rely on; moved by the step, what
// remained still remains and what was counted stays counted. Pure: the store applies the result
// as one edit.
namespace ClockStep {

// The wall clock and the time since boot (which counts sleep and is never set), read together,
// in milliseconds.
struct Reading
{
    qint64 wall = 0;
    qint64 sinceBoot = 0;
};

// Less than this is what reading two clocks one after the other can differ by on a busy machine;
// a timer shows no such step.
inline constexpr std::chrono::milliseconds least { 250 };

// How far the wall clock was set between two readings: how much further it moved than the time
// since boot did, so that time asleep is no step. Zero for less than `least`.
std::chrono::milliseconds between(const Reading &before, const Reading &after);

// The widget with each instant it runs on moved by `step`: a countdown's or routine's deadline,
// a stopwatch's start, and the last interval reminder and picture change, from which the next
// ones are counted. Options that do not read as instants are left as they are, and so is an
// instant that validation would refuse once moved (before 1970), which no save could write.
DockWidget shifted(const DockWidget &widget, std::chrono::milliseconds step);

// Every widget of every profile shifted; nothing when no widget runs on an instant.
std::optional<DockConfiguration> shifted(const DockConfiguration &configuration,
                                         std::chrono::milliseconds step);

} // namespace ClockStep
