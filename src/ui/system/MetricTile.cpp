#include "ui/system/MetricTile.h"

#include "model/Catalog.h"
#include "services/system/SystemMetrics.h"

MetricTile::MetricTile(const DockWidget &widget, const ThemeColor &accent, SystemMetrics &system,
                       QObject *parent)
    : BasicTile(widget.title.isEmpty() ? Catalog::find(widget.kind).name : widget.title,
                Catalog::find(widget.kind).symbol, accent, parent)
{
    connect(&system, &SystemMetrics::changed, this, &TileView::changed);
}
