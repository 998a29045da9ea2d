#pragma once

#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

// Drawing for views that redraw while the program is otherwise idle: a seconds hand, a gauge fed
// by the heartbeat. Qt's raster engine hands every translucent fill of more than 95 spans (about
// as many pixel rows of an antialiased shape) to its thread pool and waits for it, which wakes
// the pool's threads at each redraw. Large translucent shapes that do not change between redraws
// (a dial, a gauge's track) are drawn once and copied, which the engine does by itself.
namespace IdlePaint {

using Drawing = std::function<void(QPainter &)>;

// Draws `drawing` (in points, its origin at the area's corner) from a picture kept under `key`
// (for the program's life, up to a budget): made once at the painter's device pixels, at the fraction of a
// pixel where the area falls, then copied pixel for pixel. The key names everything the drawing depends on
// but its place and the painter's scale. Drawn in place where the painter cannot take such a
// copy (turned, sheared or stretched, off the interface thread, or not the raster engine).
void kept(QPainter &painter, const QRectF &area, const QString &key, const Drawing &drawing);

// A straight line in a solid pen with round caps (a clock's hand), as the painter would stroke
// it with antialiasing, each pixel covered by as much of the line as falls across it. Written
// into the painter's picture directly where it can be (a 32-bit picture of the raster engine,
// moved and evenly scaled, opaque, the line's pixels all inside the clip): the stroker's
// outline and its filling cost a tick more than the hand. Stroked by the painter otherwise.
void roundLine(QPainter &painter, const QLineF &line, const QPen &pen);

} // namespace IdlePaint
