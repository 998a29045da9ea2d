#pragma once

#include "model/configuration/DesktopOptions.h"

#include <QSizeF>
#include <QString>

// The Screens section's decisions over displays, keyed by display identifier.
namespace DisplayChoices {

// "1512 × 982 points · 2× scale": each number truncated toward zero.
QString describe(const QSizeF &points, double scale);

// Ticking a display "Attached" appends it once, at the end, so the order of ticking is the
// order of preference; unticking removes every occurrence.
void setAttached(DesktopOptions &options, const QString &display, bool attached);

} // namespace DisplayChoices
