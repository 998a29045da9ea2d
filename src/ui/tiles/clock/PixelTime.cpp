/*
 * Draws a text as filled rectangles on a vertically centred canvas as wide as the frame.
 */
#include "ui/tiles/clock/PixelTime.h"

#include "model/faces/PixelGlyphs.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>

PixelTime::PixelTime(QString text)
    : m_text(std::move(text))
{
}

void PixelTime::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QRectF canvas(frame.left(), frame.center().y() - height / 2, frame.width(), height);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::primary().resolve(scheme));
    for (const QRectF &dot : PixelGlyphs::dots(m_text, canvas.size())) {
        // The dots are laid out from the canvas's own origin, so each is moved to its place in the
        // frame.
        painter.drawRect(dot.translated(canvas.topLeft()));
    }
    painter.restore();
}
