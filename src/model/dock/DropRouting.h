#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qnamespace.h>

// Which dock tile files dropped on the dock go to: a nearby-sharing tile, the folder of a files
// widget, or nothing (the caller then puts them on the shelf).
namespace DropRouting {

// What routing knows of one tile.
struct Tile
{
    // The widget's kind.
    QString kind;
    // The catalog family of the kind.
    QString family;
    // The widget's "path" setting; empty when it has none.
    QString path;
    // The catalog width, in points.
    double width = 0;

    bool operator==(const Tile &) const = default;
};

struct Target
{
    enum class Kind
    {
        none,
        airDrop,
        folder,
    };

    Kind kind = Kind::none;
    // For a folder: the tile's position in the list and the folder's path.
    int position = -1;
    QString path;

    static Target none() { return {}; }
    static Target airDrop() { return { Kind::airDrop, -1, {} }; }
    static Target folder(int position, const QString &path) { return { Kind::folder, position, path }; }

    bool operator==(const Target &) const = default;
};

// Lays the tiles out from `leadingInset` in list order, each `width` wide and followed by
// `spacing`, and routes the tile whose span (start included, end excluded) holds `x`. Left of
// the first tile, in a gap or beyond the last one nothing is hit.
Target route(double x, const QList<Tile> &tiles, double spacing, double leadingInset);

// An "airdrop" tile is the nearby-sharing target; a tile of the "files" family whose path names an
// existing folder is that folder's target; any other tile is no target.
Target route(const Tile &tile, int position);

// What the dock takes a drag as, of the actions its source offers: a copy, or a link where only
// that is offered, since the dock then still only refers to the file. Never a move, which tells
// the source (a file manager) that it may delete the original; none when the source offers
// nothing else.
std::optional<Qt::DropAction> acceptedAction(Qt::DropActions offered);

} // namespace DropRouting
