#pragma once

#include "ui/diagnostics/Chrome.h"

#include <QList>

// The app icon editor as the rendering check draws it, for an app without a custom icon.
namespace IconSurfaces {

QList<Chrome::Surface> surfaces();

} // namespace IconSurfaces
