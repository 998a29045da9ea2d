#pragma once

#include "ui/diagnostics/Chrome.h"

#include <QList>

// The widget editor as the tests draw it: one editor for a widget of each family of
// the catalog, and the connection forms of an account-usage kind and of the installed Codex.
namespace EditorSurfaces {

QList<Chrome::Surface> surfaces();

} // namespace EditorSurfaces
