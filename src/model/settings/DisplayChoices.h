#pragma once

#include "model/configuration/DesktopOptions.h"

#include <QSizeF>
#include <QString>

// The Screens section's decisions over displays, keyed by display identifier.
namespace DisplayChoices {

// "3024 × 1964 pixels · 2× scale" for a display of 1512 × 982 device-independent pixels at twice
// the density: the size in the screen's own pixels, truncated toward zero, and the scale with at
// most two decimals. A scale that is no positive number counts as 1.
QString describe(const QSizeF &size, double scale);

// Ticking a display "Attached" appends it once, at the end, so the order of ticking is the
// order of preference; unticking removes every occurrence.
void setAttached(DesktopOptions &options, const QString &display, bool attached);

} // namespace DisplayChoices
