/*
 * Paints one rounded square for each cell that ChartMath computes from the values and the size of
 * the rectangle. Nothing is cached, so a new size gives a new arrangement on the next paint.
 */
#include "ui/tiles/charts/ContributionGrid.h"

#include "model/faces/ChartMath.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>

namespace {

constexpr double cornerRadius = 0.8;

} // namespace

ContributionGrid::ContributionGrid(QList<double> values)
    : m_values(std::move(values))
{
}

QString ContributionGrid::accessibleLabel()
{
    return QStringLiteral("Contribution activity over time");
}

void ContributionGrid::paint(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    const QList<ChartMath::ContributionCell> cells = ChartMath::contributionCells(m_values, rect.size());
    const ThemeColor green = ThemeColor::hue(ThemeColor::Hue::green);
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const ChartMath::ContributionCell &cell : cells) {
        // The cell's strength becomes the alpha of one green, before the scheme resolves it.
        painter.setBrush(green.withAlpha(cell.opacity).resolve(scheme));
        // Cells are computed from a size alone, so they are moved to the rectangle's corner here.
        painter.drawPath(ContinuousCorners::roundedRect(cell.rect.translated(rect.topLeft()), cornerRadius));
    }
    painter.restore();
}
