#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the progress widgets: the elapsed share of the day, month or year.
// Until its ring is drawn, it shows the kind's symbol over the widget's title or name.
class ProgressTile : public BasicTile
{
    Q_OBJECT

public:
    explicit ProgressTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
