#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of an app launcher: the chosen app's icon.
// Until its icon is drawn, it shows the kind's symbol over the widget's title or name.
class LauncherTile : public BasicTile
{
    Q_OBJECT

public:
    explicit LauncherTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
