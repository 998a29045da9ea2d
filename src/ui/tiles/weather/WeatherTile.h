#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the weather widgets: the face of the kind over the latest reading.
// Until the weather faces are built, it shows the kind's symbol over the widget's title or name.
class WeatherTile : public BasicTile
{
    Q_OBJECT

public:
    explicit WeatherTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
