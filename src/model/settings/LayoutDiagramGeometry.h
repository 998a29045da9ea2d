#pragma once

#include "model/dock/DockLayout.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Where the parts of a layout's small drawing go for a given size: a rounded screen, the
// desktop dock's bar near its bottom (left out by the layouts that replace it) and this dock's
// bar where the layout puts it. Each bar is a row of five tiles on a rounded plate; this dock's
// middle tile is wide. Lengths in points, the drawing's top-left corner at (0, 0); everything
// is clipped to the screen, so a bar below the bottom edge shows only its upper part.
struct LayoutDiagramGeometry
{
    struct Bar
    {
        // The plate, and its corner radius.
        QRectF plate;
        double plateRadius = 0;
        QList<QRectF> tiles;
        double tileRadius = 0;
    };

    QRectF screen;
    double cornerRadius = 0;
    // The tile side, the gap between tiles and the plate's padding, shared by both bars.
    double tileSide = 0;
    double gap = 0;
    double padding = 0;
    std::optional<Bar> desktopDock;
    Bar dock;

    static LayoutDiagramGeometry of(DockLayout layout, const QSizeF &size);

    // How far down the drawing the centre of this dock's bar sits, as a fraction of its height.
    static double dockCentre(DockLayout layout);
    // The same for the desktop dock's bar.
    static constexpr double desktopDockCentre = 0.85;
    // How many times a tile's side the wide middle tile of this dock is.
    static constexpr double wideTile = 2.3;
};
