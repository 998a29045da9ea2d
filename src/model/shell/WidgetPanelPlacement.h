#pragma once

#include "model/shell/ShellPlacement.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Where a widget's panel opens and how tall it is, in the y-up space of ScreenSpace (a
// rectangle's y is its lowest edge). The panel is always 390 points wide.
namespace WidgetPanelPlacement {

constexpr double width = 390;
constexpr double initialHeight = 440;
constexpr double minimumHeight = 200;
constexpr double maximumHeight = 610;
// Kept clear between the panel and the visible frame's edges, as for the shell's other panels.
constexpr double margin = ShellPlacement::margin;
// A bottom dock's panel stands this far above the pointer; a top dock's this far below the
// visible frame's top.
constexpr double abovePointer = 65;
constexpr double belowTop = 110;
// Screen height left free when the panel is fitted to its content.
constexpr double screenRoom = 48;
// Height changes up to this are not worth a resize.
constexpr double tolerance = 0.5;

// The panel's content (header, divider and the family's section) fills the panel's width inside
// this margin on every side, and keeps its height within these bounds.
constexpr double contentMargin = 22;
constexpr double contentMinimumHeight = 180;
constexpr double contentMaximumHeight = 580;
// The rendering check draws every panel this tall.
constexpr double renderedHeight = 520;

// The height a new panel opens at for content that wants `fitting` points.
double openingHeight(double fitting);

// The height the panel is fitted to on a screen whose visible frame is `visibleHeight` tall;
// none for a fitting height that is not a number.
std::optional<double> fittedHeight(double fitting, double visibleHeight);

// The panel's origin, centred on the pointer: for a top dock below the top of the visible frame,
// otherwise above the pointer; then kept inside the visible frame.
QPointF origin(const QPointF &pointer, const QSizeF &size, const QRectF &visible, bool topDock);

// The origin of a panel whose frame is refitted to `height`: it keeps its bottom edge and grows
// upwards, for a dock at either edge; then it is kept inside the visible frame.
QPointF refitted(const QRectF &frame, double height, const QRectF &visible);

// The origin moved inside the visible frame, 8 points from its edges; a panel larger than the
// frame keeps its right and top edges inside.
QPointF clamped(const QPointF &origin, const QSizeF &size, const QRectF &visible);

} // namespace WidgetPanelPlacement
