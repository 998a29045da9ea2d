/*
 * Fits text into a fixed width. A single line is measured at its natural width and, when too wide,
 * drawn through a scaled painter. Longer text is broken by a text layout into a capped number of
 * lines, and the last of these is elided. Counting and drawing share one breaking helper, so a
 * caller that passes the same text, style, width and cap can reserve the height first and then
 * draw.
 */
#include "ui/tiles/integration/FittedText.h"

#include "model/common/DisplayText.h"
#include "ui/theme/WordsSurface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace FittedText {

namespace {

// Each break becomes one space, so the length stays the same and a carriage return with a line
// feed leaves two spaces.
QString oneLine(QString text)
{
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

// The lines of the text in the width: each entry is the text of one line, the last one cut.
QStringList broken(const QString &text, const QFont &font, double width, int lines)
{
    QStringList result;
    // No text, no width or no lines gives an empty list, so lineCount() can return 0 and a caller
    // that needs a row must set its own minimum.
    if (text.isEmpty() || width <= 0 || lines <= 0) {
        return result;
    }
    const QString shown = oneLine(DisplayText::clipped(text));
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (result.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        const bool last = result.size() == lines - 1;
        // The last allowed line takes all the remaining text, not just what the layout placed on
        // it. Otherwise the elision below would see a line that fits and show no ellipsis.
        if (last) {
            result.append(shown.mid(line.textStart()));
        } else {
            result.append(shown.mid(line.textStart(), line.textLength()).trimmed());
        }
    }
    layout.endLayout();
    if (!result.isEmpty()) {
        result.last()
            = QFontMetricsF(font).elidedText(result.last(), Qt::ElideRight, width, Qt::TextSingleLine);
    }
    return result;
}

} // namespace

void drawLine(QPainter &painter, const QRectF &rect, const QString &text, const TextStyle &style,
              const QColor &color, Qt::Alignment alignment, double minimumScale)
{
    // The negated comparisons also turn away a size that is not a number.
    if (text.isEmpty() || !(rect.width() > 0) || !(rect.height() > 0)) {
        return;
    }
    const double natural = style.width(oneLine(text));
    // With a width of 100 and a minimum of 0.6, text 150 wide is scaled to 0.67. Text 200 wide
    // would need 0.5, so it stays at 0.6 and is still too wide.
    const double scale = natural > rect.width() ? std::max(rect.width() / natural, minimumScale) : 1.0;
    if (scale >= 1) {
        style.drawLine(painter, rect, text, color, alignment);
        return;
    }
    // Drawn at the style's size into a rectangle widened by the inverse of the scale, then
    // scaled about the rectangle's corner, so the letter spacing shrinks with the letters.
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    style.drawLine(painter, QRectF(0, 0, rect.width() / scale, rect.height() / scale), text, color,
                   alignment);
    painter.restore();
}

void drawLines(QPainter &painter, const QRectF &rect, const QString &text, const TextStyle &style,
               const QColor &color, int lines)
{
    const double height = style.lineHeight();
    // Such a surface gets the whole text as one string in a single line's rectangle, whatever the
    // line cap.
    if (WordsSurface::takesWholeText(painter)) {
        style.drawLine(painter, QRectF(rect.left(), rect.top(), rect.width(), height), oneLine(text), color,
                       Qt::AlignLeft);
        return;
    }
    const QStringList shown = broken(text, style.font(), rect.width(), lines);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        style.drawLine(painter, QRectF(rect.left(), rect.top() + double(i) * height, rect.width(), height),
                       shown.at(i), color, Qt::AlignLeft);
    }
}

int lineCount(const QString &text, const TextStyle &style, double width, int lines)
{
    return int(broken(text, style.font(), width, lines).size());
}

} // namespace FittedText
