#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The dot-matrix digits of the pixel clock: every character a grid of square dots five rows
// high, digits three columns wide, the colon one, one blank column between characters. Pure;
// any thread.
namespace PixelGlyphs {

// The rows of a character's glyph, top to bottom, "1" for a lit dot; the glyph of "0" for a
// character the table does not hold.
const QStringList &glyph(QChar character);

struct Layout
{
    int columns = 0;
    // The pitch of the dots; each dot is a square one point smaller.
    double cell = 0;
    QPointF origin;
};

// The block centred in the frame, its cell as large as both the height (five rows) and the
// width (all columns) allow.
Layout layout(const QString &text, const QSizeF &frame);

// The lit dots of the text in the frame, left to right.
QList<QRectF> dots(const QString &text, const QSizeF &frame);

} // namespace PixelGlyphs
