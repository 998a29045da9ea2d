#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the to-do widget: the open count and the first open item.
// Until its list is drawn, it shows the kind's symbol over the widget's title or name.
class TodosTile : public BasicTile
{
    Q_OBJECT

public:
    explicit TodosTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
