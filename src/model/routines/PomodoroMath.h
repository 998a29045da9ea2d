#pragma once

#include "model/configuration/DockWidget.h"

#include <QDateTime>
#include <QString>

// The pomodoro cycle: focus ("work") phases separated by short breaks, with a long break
// after every "cycleLength" focus phases.
namespace PomodoroMath {

// The widget moved to its next phase when its running phase is over at the instant, else the
// widget itself. With "autoContinue" "true" the next phase runs on from the end of the last
// one (passing every phase already over); otherwise it waits, paused, with its full length.
DockWidget advance(const DockWidget &widget, const QDateTime &at);

// The length of a phase in seconds: "shortBreak", "longBreak", or a focus phase for any other
// name.
double duration(const DockWidget &widget, const QString &phase);

} // namespace PomodoroMath
