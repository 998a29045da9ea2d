/*
 * Fills a 1 by 40 white line at 20% opacity, centred whatever the frame's size.
 */
#include "ui/tiles/simple/SeparatorTile.h"

#include <QPainter>

void SeparatorTile::paint(QPainter &painter, const QRectF &frame, ColorScheme) const
{
    QRectF line(0, 0, 1, 40);
    line.moveCenter(frame.center());
    painter.fillRect(line, QColor::fromRgbF(1, 1, 1, 0.2f));
}
