#include "ui/routines/NativeProductivityTile.h"

#include "model/catalog/Catalog.h"
#include "services/routines/NativeProductivity.h"

NativeProductivityTile::NativeProductivityTile(const DockWidget &widget, NativeProductivity &service,
                                               QObject *parent)
    : BasicTile(widget.title.isEmpty() ? Catalog::find(widget.kind).name : widget.title,
                Catalog::find(widget.kind).symbol, ThemeColor::hue(ThemeColor::Hue::cyan), parent)
{
    connect(&service, &NativeProductivity::changed, this, &TileView::changed);
}
