#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the quick toggles: a row of switch symbols.
// Until its row is drawn, it shows the kind's symbol over the widget's title or name.
class TogglesTile : public BasicTile
{
    Q_OBJECT

public:
    explicit TogglesTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
