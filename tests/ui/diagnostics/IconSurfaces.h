#pragma once

#include "ui/diagnostics/Chrome.h"

#include <QList>

// The app icon editor, for an app without a custom icon, and the folder icons window with the
// shipped library, as the tests draw them.
namespace IconSurfaces {

QList<Chrome::Surface> surfaces();

} // namespace IconSurfaces
