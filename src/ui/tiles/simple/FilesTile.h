#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the files widgets: the folder's symbol and prompt.
// Until its prompt is drawn, it shows the kind's symbol over the widget's title or name.
class FilesTile : public BasicTile
{
    Q_OBJECT

public:
    explicit FilesTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
