#pragma once

#include "ui/theme/TextStyle.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// Text of the service tiles that must make do with the room it gets: a figure that shrinks
// before it is cut, and a status that may take a second line.
namespace FittedText {

// One line, vertically centred in the rectangle: at the style's size when it fits, otherwise
// shrunk as far as minimumScale of that size, and cut with an ellipsis if still too wide.
void drawLine(QPainter &painter, const QRectF &rect, const QString &text, const TextStyle &style,
              const QColor &color, Qt::Alignment alignment, double minimumScale);

// The text broken at word boundaries into at most `lines` lines from the top of the
// rectangle, the last one cut with an ellipsis when the text goes on.
void drawLines(QPainter &painter, const QRectF &rect, const QString &text, const TextStyle &style,
               const QColor &color, int lines);

// How many lines drawLines() takes for the text in the width, at most `lines`.
int lineCount(const QString &text, const TextStyle &style, double width, int lines);

} // namespace FittedText
