#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the app grids: the running apps in the dock's app icon style.
// Until its icons are drawn, it shows the kind's symbol over the widget's title or name.
class AppGridTile : public BasicTile
{
    Q_OBJECT

public:
    explicit AppGridTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
