/*
 * Paints a layout's miniature from back to front: the screen, then the desktop dock's bar where
 * the geometry has one, then this dock's bar, which therefore lies on top where they meet. The
 * geometry is worked out from the frame's size alone, and the painter is moved to the frame's
 * corner to place it.
 */
#include "ui/settings/LayoutDiagram.h"

#include "model/settings/LayoutDiagramGeometry.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

namespace LayoutDiagram {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

void drawBar(QPainter &painter, const LayoutDiagramGeometry::Bar &bar, const QColor &plate,
             const QColor &tiles)
{
    const QPainterPath plateShape = ContinuousCorners::roundedRect(bar.plate, bar.plateRadius);
    painter.fillPath(plateShape, plate);
    // One path takes all the tiles and is filled once. It keeps the default odd-even rule, so
    // tiles that overlapped would leave holes.
    QPainterPath tileShapes;
    for (const QRectF &tile : bar.tiles) {
        tileShapes.addPath(ContinuousCorners::roundedRect(tile, bar.tileRadius));
    }
    painter.fillPath(tileShapes, tiles);
}

} // namespace

void draw(QPainter &painter, const QRectF &frame, DockLayout layout, ColorScheme scheme, bool selected)
{
    // A frame without width or height returns before the painter is touched.
    if (frame.isEmpty()) {
        return;
    }
    const LayoutDiagramGeometry diagram = LayoutDiagramGeometry::of(layout, frame.size());
    const QColor ink = selected || scheme == ColorScheme::dark
        ? QColor(Qt::white)
        : ThemeColor::primary().resolve(ColorScheme::light);
    // Keeps the translation, clip and pens set below from reaching the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(frame.topLeft());

    const QPainterPath screen = ContinuousCorners::roundedRect(diagram.screen, diagram.cornerRadius);
    painter.fillPath(screen, withAlpha(ink, 0.04));
    // The outline's pen is centred on the edge; the clip keeps its inner half like the fill.
    painter.setClipPath(screen);
    painter.setPen(QPen(withAlpha(ink, 0.15), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(screen);
    painter.setPen(Qt::NoPen);

    if (diagram.desktopDock) {
        drawBar(painter, *diagram.desktopDock, withAlpha(ink, 0.18), withAlpha(ink, 0.3));
    }
    // This dock's tiles sit on the accent plate, where white reads in both schemes.
    drawBar(painter, diagram.dock, ThemeColor::electric().resolve(scheme), withAlpha(Qt::white, 0.95));
    painter.restore();
}

} // namespace LayoutDiagram
