#pragma once

#include "model/catalog/WidgetDefinition.h"
#include "model/configuration/DockWidget.h"
#include "model/faces/StudioLinks.h"
#include "ui/tiles/host/TileView.h"

#include <QList>

// The tile of a studio widget: the kind's icon beside the symbols of its six studio pages,
// three to a row. The symbols only show what the panel offers; the tile has no links.
class StudioTile : public TileView
{
    Q_OBJECT

public:
    explicit StudioTile(const DockWidget &widget, QObject *parent = nullptr);

    const QList<StudioAction> &actions() const { return m_actions; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    WidgetDefinition m_definition;
    QList<StudioAction> m_actions;
};
