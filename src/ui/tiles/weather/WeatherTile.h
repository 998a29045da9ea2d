#pragma once

#include "model/faces/WeatherFace.h"
#include "services/connection/RemoteValue.h"
#include "ui/tiles/host/TileView.h"
#include "ui/tiles/host/WidgetContext.h"

#include <optional>

// The tile of the weather widgets: the face of the kind over the widget's latest reading, or
// while there is none a placeholder that says why (no place chosen, loading, unavailable).
class WeatherTile : public TileView
{
    Q_OBJECT

public:
    explicit WeatherTile(const WidgetContext &context, QObject *parent = nullptr);

    // The reading drawn by the faces; nothing while the placeholder shows.
    const std::optional<RemoteValue> &reading() const { return m_reading; }
    WeatherPlaceholder placeholder() const { return m_placeholder; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    DockWidget m_widget;
    std::optional<RemoteValue> m_reading;
    WeatherPlaceholder m_placeholder = WeatherPlaceholder::chooseCity;
};
