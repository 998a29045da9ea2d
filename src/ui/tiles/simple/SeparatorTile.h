#pragma once

#include "ui/tiles/host/TileView.h"

// The tile of a separator: a thin vertical line between groups of tiles, 1 × 40 points of white
// at 20 % whatever the dock looks like. It reads nothing.
class SeparatorTile : public TileView
{
    Q_OBJECT

public:
    using TileView::TileView;

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;
};
