#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Where the shell's own windows go. Rectangles are in Qt's screen coordinates (y grows
// downwards); each function gives the window's top-left corner.
namespace ShellPlacement {

// Kept free between a panel and the left and right edges of the visible area.
constexpr double margin = 8;
// Between the status item and the panel hanging from it.
constexpr double statusGap = 6;

// The command bar: centred, its top edge a third of the visible height below the visible top.
// Not clamped.
QPointF commandBar(const QRectF &visible, const QSizeF &size);

// The status panel: centred under the status item and 6 points below it, kept 8 points inside
// the visible area's sides (the right side wins for a panel wider than the area). A status item
// in a panel at the bottom of the screen gets the panel above it instead, since below it there
// is no room.
QPointF statusPanel(const QRectF &item, const QSizeF &size, const std::optional<QRectF> &visible);

// The onboarding window: centred, its top edge 60 points under the visible top unless that
// would bring its bottom edge closer than 260 points to the visible bottom.
QPointF onboarding(const QRectF &visible, const QSizeF &size);

// The visible area without the docks along its bottom or top edge, which stand over other
// windows: a dock in the area's lower half takes the room from its top edge down, one in the
// upper half the room down to its bottom edge. A dock that would leave less than half of the
// area (one floating in the middle) is passed over, as is one off the area.
QRectF freeArea(const QRectF &visible, const QList<QRectF> &docks);

// A window's frame (title bar and borders included) kept on the visible area, from where it
// would stand: made no larger than the area, though not smaller than `least`, and moved inside
// it. A frame that still does not fit keeps its top left corner in the area's, so its title bar
// and the controls nearest to it stay in reach.
QRectF keptOnScreen(const QRectF &frame, const QSizeF &least, const QRectF &visible);

} // namespace ShellPlacement
