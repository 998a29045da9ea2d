#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the search widgets: the symbol and the prompt.
// Until its prompt is drawn, it shows the kind's symbol over the widget's title or name.
class SearchTile : public BasicTile
{
    Q_OBJECT

public:
    explicit SearchTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
