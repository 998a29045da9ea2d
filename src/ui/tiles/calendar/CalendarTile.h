#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the calendar widgets: the events the store chose for the widget.
// Until the calendar faces are built, it shows the kind's symbol over the widget's title or name.
class CalendarTile : public BasicTile
{
    Q_OBJECT

public:
    explicit CalendarTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
