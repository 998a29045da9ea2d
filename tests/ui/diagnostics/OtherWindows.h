#pragma once

#include "ui/diagnostics/Chrome.h"

#include <QList>

// The program's windows beyond the rendering check's own, made the way its surfaces are, so that
// the tests read them as they read the check's: onboarding's layout step for each layout, the
// dock in each surface style, a widget panel and an editor of each family, the command bar,
// the Spaces, app icon and folder icons windows, and the library on each of its categories.
namespace OtherWindows {

QList<Chrome::Surface> surfaces();

} // namespace OtherWindows
