#pragma once

#include <QList>
#include <optional>

// The dock's hover magnification: the tile under the pointer grows a little and its neighbours
// less, falling off smoothly to nothing 150 points away.
namespace Magnification {

// The factor of a tile whose centre is under the pointer.
constexpr double peak = 1.08;
// The factor of a tile or one of the program's own buttons while it is pressed.
constexpr double pressedScale = 0.97;
// How far either side of a tile's centre the pointer still makes it grow, in points.
constexpr double reach = 150;
// The share of the space between two neighbours that stays clear however they grow.
constexpr double clearShare = 0.5;

// The centre of each tile of a row that starts at `leadingInset` and puts `spacing` between
// tiles of the given widths, in row order.
QList<double> centres(const QList<double> &widths, double spacing, double leadingInset);

// A raised-cosine bump: `peak` with the pointer on the centre, 1 from `reach` on, and 1 without
// a pointer, for a distance that is not a number, or while motion is reduced.
double factor(std::optional<double> pointerX, double centre, bool reduceMotion);

// One item of a row along its length, scaled by `factor` about its middle (1 for an item that
// does not grow, such as a running app or the add button).
struct Span
{
    double left = 0;
    double width = 0;
    double factor = 1;
};

// The factors of a row of spans in order, each lowered just enough that no two neighbours come
// closer than `clearShare` of the space between them at rest: where two would, they share what
// may be taken in proportion to what they ask. Where the row has room, the factors stay as they
// are; neighbours that touch at rest do not grow at all.
QList<double> fitted(const QList<Span> &row);

} // namespace Magnification
