#pragma once

#include "ui/tiles/simple/BasicTile.h"

class SystemTemperature;

// The tile of the CPU temperature, as a figure or, with `chart`, as a chart; it draws again
// whenever the sensor publishes. Until the reading is drawn, it shows a thermometer.
class TemperatureTile : public BasicTile
{
    Q_OBJECT

public:
    TemperatureTile(SystemTemperature &sensor, bool chart, QObject *parent = nullptr);

    bool isChart() const { return m_chart; }

private:
    bool m_chart;
};
