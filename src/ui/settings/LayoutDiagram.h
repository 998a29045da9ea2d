#pragma once

#include "model/dock/DockLayout.h"
#include "platform/ColorSchemePreference.h"

#include <QRectF>

class QPainter;

// A miniature screen with the dock bar where a layout puts it, scaled to any frame: the layout
// buttons of the status panel, the settings and onboarding draw it.
namespace LayoutDiagram {

// `selected`: drawn on the accent fill, so in white.
void draw(QPainter &painter, const QRectF &frame, DockLayout layout, ColorScheme scheme, bool selected);

} // namespace LayoutDiagram
