#pragma once

#include "model/DockWidget.h"
#include "ui/tiles/simple/BasicTile.h"

class SystemMetrics;

// The tile of a system reading (CPU, memory, storage, battery, network), as a figure or a
// chart in the accent it is given; it draws again whenever the metrics publish. Until the
// readings are drawn, it shows the kind's symbol over the widget's title or name.
class MetricTile : public BasicTile
{
    Q_OBJECT

public:
    MetricTile(const DockWidget &widget, const ThemeColor &accent, SystemMetrics &system,
               QObject *parent = nullptr);
};
