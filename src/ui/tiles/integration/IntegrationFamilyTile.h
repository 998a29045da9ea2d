#pragma once

#include "ui/tiles/host/TileView.h"

#include <memory>

struct WidgetContext;

// The tile of the connected widgets, and of every kind the catalog does not list: the Zoom
// meeting controls for a Zoom widget that is not connected to a service, otherwise the latest
// value the store fetched for the widget.
class IntegrationFamilyTile : public TileView
{
    Q_OBJECT

public:
    explicit IntegrationFamilyTile(const WidgetContext &context, QObject *parent = nullptr);
    ~IntegrationFamilyTile() override;

    // The view this tile draws.
    const TileView &shown() const { return *m_shown; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;
    QString accessibleLabel() const override { return m_shown->accessibleLabel(); }

private:
    std::unique_ptr<TileView> m_shown;
};
