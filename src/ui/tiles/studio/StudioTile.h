#pragma once

#include "model/DockWidget.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of a studio widget: its link symbols. Until they are drawn, it shows the kind's
// symbol over the widget's title or name.
class StudioTile : public BasicTile
{
    Q_OBJECT

public:
    explicit StudioTile(const DockWidget &widget, QObject *parent = nullptr);
};
