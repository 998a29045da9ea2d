#pragma once

#include "ui/tiles/host/TileView.h"

// The tile of a blank space: it takes its place on the dock and draws nothing.
class ClearTile : public TileView
{
    Q_OBJECT

public:
    using TileView::TileView;

    void paint(QPainter &, const QRectF &, ColorScheme) const override { }
};
