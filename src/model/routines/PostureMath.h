#pragma once

#include "model/configuration/DockWidget.h"

#include <QDateTime>

// The sit/stand routine: a seated phase ("minutes") and a standing phase ("standingMinutes")
// that follow each other.
namespace PostureMath {

// The widget switched to its next phase when its running phase is over at the instant, else
// the widget itself. Unless "autoContinue" is set to something other than "true", the routine
// runs on, timed from the end of the last phase, skipping the phases already over.
DockWidget advance(const DockWidget &widget, const QDateTime &at);

} // namespace PostureMath
