#pragma once

#include "platform/ColorSchemePreference.h"

#include <QString>

class QWidget;

// The unattended diagnostic modes and their instruments.
namespace Diagnostics {

// Draws a view offscreen at `width` × `height` points in the scheme, after letting it settle for
// 0.2 s, and writes it as "<name>.png" into the existing folder. Returns that file name, or
// "FAILED: <name>" (followed by ": " and the reason when the write failed). Never throws.
QString render(QWidget &view, const QString &name, double width, double height, const QString &folder,
               ColorScheme scheme);

} // namespace Diagnostics
