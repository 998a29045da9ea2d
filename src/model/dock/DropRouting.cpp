#include "model/dock/DropRouting.h"

#include "model/catalog/WidgetFamily.h"

#include <QFileInfo>

namespace DropRouting {

Target route(double x, const QList<Tile> &tiles, double spacing, double leadingInset)
{
    // Comparisons with NaN are all false, so such a drop hits nothing.
    double start = leadingInset;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const double end = start + tiles.at(i).width;
        if (x >= start && x < end) {
            return route(tiles.at(i), int(i));
        }
        start = end + spacing;
    }
    return Target::none();
}

Target route(const Tile &tile, int position)
{
    if (tile.kind == QLatin1String("airdrop")) {
        return Target::airDrop();
    }
    // Links are followed: a link to a folder is a folder here too.
    if (tile.family == WidgetFamily::files && !tile.path.isEmpty() && QFileInfo(tile.path).isDir()) {
        return Target::folder(position, tile.path);
    }
    return Target::none();
}

std::optional<Qt::DropAction> acceptedAction(Qt::DropActions offered)
{
    if (offered.testFlag(Qt::CopyAction)) {
        return Qt::CopyAction;
    }
    if (offered.testFlag(Qt::LinkAction)) {
        return Qt::LinkAction;
    }
    return std::nullopt;
}

} // namespace DropRouting
