#include "ui/tiles/studio/StudioTile.h"

#include "model/Catalog.h"

StudioTile::StudioTile(const DockWidget &widget, QObject *parent)
    : BasicTile(widget.title.isEmpty() ? Catalog::find(widget.kind).name : widget.title,
                Catalog::find(widget.kind).symbol, ThemeColor::hue(ThemeColor::Hue::cyan), parent)
{
}
