/*
 * Computes the rectangles of a layout's small drawing from its size. The shared tile side, gap and
 * padding are derived first, and both bars are then built from them by one helper, differing only
 * in centre and middle tile.
 */
#include "model/settings/LayoutDiagramGeometry.h"

#include <algorithm>

namespace {

constexpr int tilesPerBar = 5;
constexpr int wideTileIndex = 2;

// Reads the tile side, gap and padding from the diagram, so these must be set before the call.
LayoutDiagramGeometry::Bar bar(const LayoutDiagramGeometry &diagram, const QPointF &centre, bool active)
{
    const double s = diagram.tileSide;
    const double g = diagram.gap;
    const double p = diagram.padding;
    QList<double> widths(tilesPerBar, s);
    if (active) {
        widths[wideTileIndex] = LayoutDiagramGeometry::wideTile * s;
    }
    double row = g * (tilesPerBar - 1);
    for (const double width : widths) {
        row += width;
    }
    LayoutDiagramGeometry::Bar result;
    // For a 100 × 80 drawing the side is 10, the gap 3.75 and the padding 4. An active row is 15 +
    // 40 + 23 = 78 wide, so its plate measures 86 × 18 and starts at x = 7.
    result.plate = QRectF(centre.x() - row / 2 - p, centre.y() - s / 2 - p, row + 2 * p, s + 2 * p);
    result.plateRadius = p;
    result.tileRadius = s / 5;
    double x = result.plate.left() + p;
    for (const double width : widths) {
        result.tiles.append(QRectF(x, result.plate.top() + p, width, s));
        x += width + g;
    }
    return result;
}

} // namespace

double LayoutDiagramGeometry::dockCentre(DockLayout layout)
{
    switch (layout) {
    case DockLayout::swap:
    case DockLayout::revealBottom:
    case DockLayout::fixed:
        return 0.525;
    case DockLayout::revealTop:
        return 0.175;
    case DockLayout::replace:
        return 0.84;
    case DockLayout::replaceAutoHide:
        // The centre lies below the bottom edge: at height 80 it is 81.6 and the plate starts at
        // 72.6, leaving 7.4 on the screen.
        return 1.02;
    case DockLayout::floating:
        return 0.41;
    }
    return 0.525;
}

LayoutDiagramGeometry LayoutDiagramGeometry::of(DockLayout layout, const QSizeF &size)
{
    // A default QSizeF is -1 × -1, so negative sides count as 0.
    const double w = std::max(size.width(), 0.0);
    const double h = std::max(size.height(), 0.0);
    LayoutDiagramGeometry diagram;
    diagram.screen = QRectF(0, 0, w, h);
    diagram.cornerRadius = std::min(0.1 * h, 10.0);
    // The lower limits keep tiles and gaps from vanishing in a tiny drawing.
    diagram.tileSide = std::max(0.125 * h, 2.0);
    diagram.gap = std::max(0.0375 * w, 1.0);
    diagram.padding = 0.4 * diagram.tileSide;
    if (layout != DockLayout::replace && layout != DockLayout::replaceAutoHide) {
        diagram.desktopDock = bar(diagram, QPointF(0.5 * w, desktopDockCentre * h), false);
    }
    diagram.dock = bar(diagram, QPointF(0.5 * w, dockCentre(layout) * h), true);
    return diagram;
}
