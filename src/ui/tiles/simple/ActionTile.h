#pragma once

#include "model/catalog/WidgetDefinition.h"
#include "ui/tiles/host/TileView.h"

#include <QString>

struct WidgetContext;

// The tile of the wallpaper and nearby-sharing widgets: the kind's icon over the widget's name. The
// work happens in the panel and in drops on the tile.
class ActionTile : public TileView
{
    Q_OBJECT

public:
    static constexpr double iconSize = 28;

    explicit ActionTile(const WidgetContext &context, QObject *parent = nullptr);

    const QString &title() const { return m_title; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    WidgetDefinition m_definition;
    QString m_title;
};
