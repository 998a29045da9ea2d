#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the colour picker: a swatch of the chosen colour.
// Until its swatch is drawn, it shows the kind's symbol over the widget's title or name.
class ColorTile : public BasicTile
{
    Q_OBJECT

public:
    explicit ColorTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
