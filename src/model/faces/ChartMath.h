#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// The numbers behind the small charts of the tiles: the ring gauge, the line of a series and
// the contribution heat map. Sizes and points are in the view's own coordinates, y growing down.
namespace ChartMath {

// How much of the ring a percentage fills: value / 100 limited to 0...1. No reading, and a
// value that is not finite, fill nothing.
double gaugeFraction(std::optional<double> value);

// The ring's figure: the value as a whole number, halves away from zero (87.5 gives "88",
// -0.5 gives "-1"), without grouping. "—" without a reading or for a value that is not finite.
QString gaugeLabel(std::optional<double> value);

// The points of a series drawn as a line across the size, oldest at the left edge. The scale
// always spans at least 0 to 1 and always includes 0. Fewer than two values, or any value that
// is not finite, give no points.
QList<QPointF> sparklinePoints(const QList<double> &values, const QSizeF &size);

constexpr int contributionColumns = 35;
constexpr int contributionRows = 7;
constexpr double contributionGap = 1;

struct ContributionCell
{
    QRectF rect;
    double opacity = 0;

    bool operator==(const ContributionCell &) const = default;
};

// How strongly a day's count is shown: 0.1 for nothing (0, negative, not a number), rising
// with the count from 0.25 to full at 9 or more.
double contributionOpacity(double value);

// The cells of the heat map for the last 35 × 7 values, seven to a column from the top-left
// corner, squares as large as the width or the height allows with 1 point between them.
// A size too small for any cell gives none.
QList<ContributionCell> contributionCells(const QList<double> &values, const QSizeF &size);

} // namespace ChartMath
