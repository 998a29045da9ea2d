#pragma once

#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

// The tile of a note widget: the note's text.
// Until its note is drawn, it shows the kind's symbol over the widget's title or name.
class NotesTile : public BasicTile
{
    Q_OBJECT

public:
    explicit NotesTile(const WidgetContext &context, QObject *parent = nullptr)
        : BasicTile(context, parent)
    {
    }
};
