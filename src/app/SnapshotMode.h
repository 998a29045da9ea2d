#pragma once

#include <QStringList>

// The --snapshot mode, run on the offscreen platform whether or not a display is at hand.
namespace SnapshotMode {

// Runs the check over the process's arguments and prints its summary line; returns 0.
int run(const QStringList &arguments);

} // namespace SnapshotMode
