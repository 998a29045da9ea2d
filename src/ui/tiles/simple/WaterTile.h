#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the water widget: today's glasses against the goal.
// Until its glasses are drawn, it shows the kind's symbol over the widget's title or name.
class WaterTile : public BasicTile
{
    Q_OBJECT

public:
    explicit WaterTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
