#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the clipboard widget: the store's clipboard headline.
// Until its headline is drawn, it shows the kind's symbol over the widget's title or name.
class ClipboardTile : public BasicTile
{
    Q_OBJECT

public:
    explicit ClipboardTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
