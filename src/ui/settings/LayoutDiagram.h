#pragma once

#include "model/dock/DockLayout.h"
#include "platform/ColorSchemePreference.h"

#include <QRectF>

class QPainter;

// A small decorative screen showing where a layout puts this dock and whether the desktop dock
// stays, scaled to any frame (LayoutDiagramGeometry): the status panel's layout buttons, the
// settings' layout cards and onboarding draw it. Its inks are white in the dark scheme and the
// light scheme's dark ink in the light one; this dock's bar is always the accent colour.
namespace LayoutDiagram {

// `selected`: drawn on the accent fill, so in white whatever the scheme.
void draw(QPainter &painter, const QRectF &frame, DockLayout layout, ColorScheme scheme, bool selected);

} // namespace LayoutDiagram
