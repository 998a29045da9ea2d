#pragma once

#include "ui/tiles/host/TileView.h"

#include <QColor>

struct WidgetContext;

// The tile of a colour widget: a rounded swatch of the colour in its "hex" option.
class ColorTile : public TileView
{
    Q_OBJECT

public:
    static constexpr double side = 34;
    static constexpr double radius = 10;

    explicit ColorTile(const WidgetContext &context, QObject *parent = nullptr);

    const QColor &color() const { return m_color; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QColor m_color;
};
