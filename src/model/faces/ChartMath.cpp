/*
 * Converts raw readings into fractions, text, points and squares that a view can paint directly.
 * Input that cannot be drawn is answered with an empty or lowest result, so callers get no NaN or
 * infinite value from a bad reading.
 */
#include "model/faces/ChartMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ChartMath {

double gaugeFraction(std::optional<double> value)
{
    if (!value || !std::isfinite(*value)) {
        return 0;
    }
    return std::clamp(*value / 100, 0.0, 1.0);
}

QString gaugeLabel(std::optional<double> value)
{
    if (!value || !std::isfinite(*value)) {
        return QStringLiteral("—");
    }
    // std::round goes half away from zero; "%.0f" of a whole number prints it exactly, also
    // beyond the range of any integer type.
    const double whole = std::round(*value) + 0.0; // + 0.0 turns -0 into 0
    // The largest double has 309 digits before the point, so the sign and terminator fit as well.
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", whole);
    return QString::fromLatin1(text);
}

QList<QPointF> sparklinePoints(const QList<double> &values, const QSizeF &size)
{
    QList<QPointF> points;
    if (values.size() < 2
        || !std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
        return points;
    }
    const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
    // With hi at least 1 and lo at most 0, range is at least 1 and the division below cannot be by
    // zero. Values 2 and 4 in a height of 100 give y 50 and 0.
    const double hi = std::max(*largest, 1.0);
    const double lo = std::min(*smallest, 0.0);
    const double range = hi - lo;
    // Finite ends can still overflow when subtracted, as with 1e308 and -1e308.
    if (!std::isfinite(range)) {
        return points;
    }
    const double w = size.width();
    const double h = size.height();
    const double n = double(values.size() - 1);
    points.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        points.append(QPointF(double(i) / n * w, h - (values.at(i) - lo) / range * h));
    }
    return points;
}

double contributionOpacity(double value)
{
    if (value > 0) {
        // A count of 6 gives 0.75; 9 reaches 1.0 and larger counts stay there.
        return std::min(value / 12 + 0.25, 1.0);
    }
    return 0.1;
}

QList<ContributionCell> contributionCells(const QList<double> &values, const QSizeF &size)
{
    QList<ContributionCell> cells;
    constexpr qsizetype capacity = contributionColumns * contributionRows;
    // Gaps lie only between cells, hence one fewer than the columns or rows. A size of 244 by 55
    // allows 6 across and 7 down, so side is 6.
    const double side
        = std::min((size.width() - (contributionColumns - 1) * contributionGap) / contributionColumns,
                   (size.height() - (contributionRows - 1) * contributionGap) / contributionRows);
    // Written as a negation so that a NaN side is refused too.
    if (!(side > 0) || !std::isfinite(side)) {
        return cells;
    }
    const double step = side + contributionGap;
    // Of 250 values the first 5 are dropped, and index restarts at 0 for the oldest one kept.
    const qsizetype first = std::max<qsizetype>(0, values.size() - capacity);
    cells.reserve(values.size() - first);
    for (qsizetype i = first; i < values.size(); ++i) {
        const qsizetype index = i - first;
        // Columns fill downwards: index 9 lands in column 1, row 2.
        const double column = double(index / contributionRows);
        const double row = double(index % contributionRows);
        cells.append({ QRectF(column * step, row * step, side, side), contributionOpacity(values.at(i)) });
    }
    return cells;
}

} // namespace ChartMath
