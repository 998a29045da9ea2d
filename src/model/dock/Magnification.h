#pragma once

#include <QList>
#include <optional>

// The dock's hover magnification: the tile under the pointer grows a little and its neighbours
// less, falling off smoothly to nothing 150 points away.
namespace Magnification {

// The factor of a tile whose centre is under the pointer.
constexpr double peak = 1.08;
// How far either side of a tile's centre the pointer still makes it grow, in points.
constexpr double reach = 150;

// The centre of each tile of a row that starts at `leadingInset` and puts `spacing` between
// tiles of the given widths, in row order.
QList<double> centres(const QList<double> &widths, double spacing, double leadingInset);

// A raised-cosine bump: `peak` with the pointer on the centre, 1 from `reach` on, and 1 without
// a pointer, for a distance that is not a number, or while motion is reduced.
double factor(std::optional<double> pointerX, double centre, bool reduceMotion);

} // namespace Magnification
