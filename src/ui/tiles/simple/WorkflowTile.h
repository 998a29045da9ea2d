#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of a workflow: its symbol, name and step count.
// Until its step count is drawn, it shows the kind's symbol over the widget's title or name.
class WorkflowTile : public BasicTile
{
    Q_OBJECT

public:
    explicit WorkflowTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
