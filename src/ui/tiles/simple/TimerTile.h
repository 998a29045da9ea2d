#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the timer, stopwatch, pomodoro, posture and exercise widgets: caption and clock.
// Until its clock is drawn, it shows the kind's symbol over the widget's title or name.
class TimerTile : public BasicTile
{
    Q_OBJECT

public:
    explicit TimerTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
