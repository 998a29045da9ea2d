#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the habit widget: whether today's habit is done.
// Until its mark is drawn, it shows the kind's symbol over the widget's title or name.
class HabitTile : public BasicTile
{
    Q_OBJECT

public:
    explicit HabitTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
