/*
 * Joins the points ChartMath computes from the values with straight segments and strokes them in
 * one colour.
 */
#include "ui/tiles/charts/Sparkline.h"

#include "model/faces/ChartMath.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double sparkLineWidth = 2;

} // namespace

Sparkline::Sparkline(QList<double> values, ThemeColor color)
    : m_values(std::move(values))
    , m_color(std::move(color))
{
}

void Sparkline::paint(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    const QList<QPointF> points = ChartMath::sparklinePoints(m_values, rect.size());
    // The path starts at the first point, which an empty list does not have.
    if (points.isEmpty()) {
        return;
    }
    QPainterPath path(points.first() + rect.topLeft());
    // A single point adds no segment, so no line is drawn for it.
    for (qsizetype i = 1; i < points.size(); ++i) {
        path.lineTo(points.at(i) + rect.topLeft());
    }
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_color.resolve(scheme), sparkLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.restore();
}
