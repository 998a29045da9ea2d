#pragma once

#include "model/configuration/DockWidget.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// Where the running apps stand in a dock's row of tiles.
namespace DockRow {

// The values of the desktop option that places the running apps.
inline constexpr QLatin1StringView leftPlacement { "left" };
inline constexpr QLatin1StringView beforeAppsPlacement { "beforeApps" };
inline constexpr QLatin1StringView afterAppsPlacement { "afterApps" };
inline constexpr QLatin1StringView rightPlacement { "right" };

// The first widget of the "apps" or "launcher" family, else the first widget.
std::optional<QUuid> firstApp(const QList<DockWidget> &widgets);
// The last widget of the "apps" or "launcher" family, else the last widget.
std::optional<QUuid> lastApp(const QList<DockWidget> &widgets);

// The one place the running apps take, if any: at the start of the row, just before or just
// after a tile, or at the end before the add button.
struct ClusterPlace
{
    bool leading = false;
    std::optional<QUuid> before;
    std::optional<QUuid> after;
    bool trailing = false;

    bool operator==(const ClusterPlace &) const = default;
};

// With live apps off there is no place. A row without tiles puts every placement but "left" at
// the end; an unknown placement shows the apps nowhere while there are tiles.
ClusterPlace clusterPlace(bool liveApps, const QString &placement, const QList<DockWidget> &widgets);

} // namespace DockRow
