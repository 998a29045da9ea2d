/*
 * Turns the placement option and the row's widgets into the one spot the running apps take.
 * clusterPlace picks the spot and looks up a neighbouring tile only when the placement is relative
 * to the app tiles. Both lookups share one family test and search from opposite ends of the list.
 */
#include "model/dock/DockRow.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"

#include <algorithm>

namespace DockRow {

namespace {

bool isApp(const DockWidget &widget)
{
    const QString family = Catalog::find(widget.kind).family;
    return family == WidgetFamily::apps || family == WidgetFamily::launcher;
}

} // namespace

std::optional<QUuid> firstApp(const QList<DockWidget> &widgets)
{
    if (widgets.isEmpty()) {
        return std::nullopt;
    }
    const auto found = std::find_if(widgets.cbegin(), widgets.cend(), isApp);
    return found == widgets.cend() ? widgets.first().id : found->id;
}

std::optional<QUuid> lastApp(const QList<DockWidget> &widgets)
{
    if (widgets.isEmpty()) {
        return std::nullopt;
    }
    const auto found = std::find_if(widgets.crbegin(), widgets.crend(), isApp);
    return found == widgets.crend() ? widgets.last().id : found->id;
}

ClusterPlace clusterPlace(bool liveApps, const QString &placement, const QList<DockWidget> &widgets)
{
    ClusterPlace place;
    if (!liveApps) {
        return place;
    }
    if (placement == leftPlacement) {
        place.leading = true;
    } else if (widgets.isEmpty() || placement == rightPlacement) {
        // An empty row is caught here, ahead of the relative placements, so those branches get an
        // id from their lookup.
        place.trailing = true;
    } else if (placement == beforeAppsPlacement) {
        place.before = firstApp(widgets);
    } else if (placement == afterAppsPlacement) {
        place.after = lastApp(widgets);
    }
    return place;
}

} // namespace DockRow
