#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the connected widgets, and of every kind the catalog does not list: the
// latest value the store fetched for the widget.
// Until the integration tile is built, it shows the kind's symbol over the widget's title or name.
class IntegrationFamilyTile : public BasicTile
{
    Q_OBJECT

public:
    explicit IntegrationFamilyTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
