/*
 * Flips y about the primary display's bottom edge and shifts x by its left edge.
 */
#include "model/dock/ScreenSpace.h"

ScreenSpace::ScreenSpace(const QRectF &primary)
    : m_origin(primary.x(), primary.y() + primary.height())
{
}

QRectF ScreenSpace::fromQt(const QRectF &rect) const
{
    // A rectangle's lower edge becomes its y: with the origin at y 1080, one at y 1000 and 80 high
    // gets y 0.
    return { rect.x() - m_origin.x(), m_origin.y() - (rect.y() + rect.height()), rect.width(),
             rect.height() };
}

QRectF ScreenSpace::toQt(const QRectF &rect) const
{
    return { rect.x() + m_origin.x(), m_origin.y() - (rect.y() + rect.height()), rect.width(),
             rect.height() };
}

QPointF ScreenSpace::fromQt(const QPointF &point) const
{
    return { point.x() - m_origin.x(), m_origin.y() - point.y() };
}

QPointF ScreenSpace::pointerFromQt(const QPoint &pixel) const
{
    // With that origin, pixel row 1079 maps to 0.5, inside the lowest band.
    return { pixel.x() + 0.5 - m_origin.x(), m_origin.y() - (pixel.y() + 0.5) };
}

QRectF ScreenSpace::toQtLocal(const QRectF &rect, double containerHeight)
{
    return { rect.x(), containerHeight - (rect.y() + rect.height()), rect.width(), rect.height() };
}
