#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the wallpaper and AirDrop widgets: the kind's icon over its name.
// Until its icon is drawn, it shows the kind's symbol over the widget's title or name.
class ActionTile : public BasicTile
{
    Q_OBJECT

public:
    explicit ActionTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
