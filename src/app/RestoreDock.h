#pragma once

#include <QString>
#include <optional>

class DockPreferenceAccess;
class QTextStream;

// The --restore-dock mode: replays the recovery file in `directory` (or else in `dataFolder`),
// falls back to the system defaults of the desktop dock (or says that none runs), and writes the
// outcome as lines to `out`. Returns the exit
// status, 0 in every outcome.
int restoreDockAndExit(const std::optional<QString> &directory, const QString &dataFolder,
                       DockPreferenceAccess &preferences, QTextStream &out);
