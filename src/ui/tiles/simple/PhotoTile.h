#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of the photos widget: the store's latest photo.
// Until its photo is drawn, it shows the kind's symbol over the widget's title or name.
class PhotoTile : public BasicTile
{
    Q_OBJECT

public:
    explicit PhotoTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
