#pragma once

#include "ui/diagnostics/Chrome.h"

#include <QList>

// The Spaces window as the tests draw it, in each of its states: empty, a Space
// previewed, that Space applied, and a file that could not be read.
namespace SpaceSurfaces {

QList<Chrome::Surface> surfaces();

} // namespace SpaceSurfaces
