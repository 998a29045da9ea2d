#pragma once

#include "model/catalog/WidgetDefinition.h"
#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "ui/tiles/host/TileView.h"
#include "ui/tiles/integration/IntegrationLayout.h"

#include <optional>

// The tile of a connected widget: the store's latest value for it, as a connect row while
// there is nothing to show, quota rings or bars, a watch list, a contribution grid, an
// overview of figures, a chart, or one large figure under a heading. It only draws the value
// it is handed; loading and failure show through the value's flags and subtitle.
class IntegrationTile : public TileView
{
    Q_OBJECT

public:
    IntegrationTile(DockWidget widget, std::optional<RemoteValue> value, QObject *parent = nullptr);

    IntegrationLayout layout() const { return m_layout; }
    const std::optional<RemoteValue> &value() const { return m_value; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;
    QString accessibleLabel() const override;

private:
    void paintConnect(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintNumber(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintOverview(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintChart(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintWatchlist(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintContributions(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

    DockWidget m_widget;
    std::optional<RemoteValue> m_value;
    WidgetDefinition m_definition;
    IntegrationLayout m_layout;
};
