#pragma once

#include "ui/diagnostics/Chrome.h"

#include <QList>

// The command bar as the tests draw it: with no result, one, a full list, symbols,
// the rows whose icon falls back to a symbol, and while files are searched. Each bar ranks a
// fixed set of applications with the catalog and the symbols, never the machine's own.
namespace CommandBarSurfaces {

QList<Chrome::Surface> surfaces();

} // namespace CommandBarSurfaces
