#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the clock widgets: the digital, analog, ring, date, flip, dot-matrix and world
// clock faces.
// Until the clock faces are built, it shows the kind's symbol over the widget's title or name.
class ClockTile : public BasicTile
{
    Q_OBJECT

public:
    explicit ClockTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
