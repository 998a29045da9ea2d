#pragma once

#include "ui/tiles/host/TileView.h"

#include <QString>
#include <optional>

class SystemTemperature;

// The tile of the CPU temperature: a thermometer over the figure, or with `chart` a header
// over the history of readings. It draws again whenever the sensor publishes.
class TemperatureTile : public TileView
{
    Q_OBJECT

public:
    // The height of the history chart in the chart variant.
    static constexpr double chartHeight = 29;

    TemperatureTile(SystemTemperature &sensor, bool chart, QObject *parent = nullptr);

    bool isChart() const { return m_chart; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

    // "48°C" for a mean of 48.4; "—" without a reading.
    static QString valueText(std::optional<double> celsius);

private:
    SystemTemperature &m_sensor;
    bool m_chart;
};
