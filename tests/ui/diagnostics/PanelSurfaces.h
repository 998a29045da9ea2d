#pragma once

#include "model/shell/WidgetPanelPlacement.h"
#include "ui/diagnostics/Chrome.h"

#include <QList>

// The widget panel as the tests draw it: one panel for each family of the dispatch,
// made for a widget of the tests' store, at the size of the evidence renders.
namespace PanelSurfaces {

inline constexpr double width = WidgetPanelPlacement::width;
inline constexpr double height = WidgetPanelPlacement::renderedHeight;

QList<Chrome::Surface> surfaces();

} // namespace PanelSurfaces
