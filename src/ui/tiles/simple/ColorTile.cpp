/*
 * Draws a fixed-size swatch centred in the frame, using the colour parsed from the widget's option
 * at construction. The scheme plays no part.
 */
#include "ui/tiles/simple/ColorTile.h"

#include "model/configuration/WidgetOption.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"

#include <QPainter>

using namespace Qt::StringLiterals;

ColorTile::ColorTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_color(ThemeColor::fromHex(context.value(WidgetOption::hex, u"#00A8FF"_s)))
{
}

void ColorTile::paint(QPainter &painter, const QRectF &frame, ColorScheme) const
{
    QRectF swatch(0, 0, side, side);
    swatch.moveCenter(frame.center());
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawPath(ContinuousCorners::roundedRect(swatch, radius));
    // The border goes over the fill in a second pass. Its pen is centred on the path, half a unit
    // falling on each side, so the swatch measures 35 across rather than 34.
    QPen border(QColor::fromRgbF(1, 1, 1, 0.4f), 1);
    border.setCapStyle(Qt::FlatCap);
    border.setJoinStyle(Qt::MiterJoin);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ContinuousCorners::roundedRect(swatch, radius));
    painter.restore();
}
