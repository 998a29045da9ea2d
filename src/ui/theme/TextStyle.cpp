#include "ui/theme/TextStyle.h"

#include "model/DisplayText.h"

#include <QFontMetricsF>
#include <QPainter>

double TextStyle::lineHeight() const
{
    return QFontMetricsF(font()).height();
}

double TextStyle::width(const QString &text) const
{
    return QFontMetricsF(font()).horizontalAdvance(DisplayText::clipped(text));
}

void TextStyle::drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
                         Qt::Alignment alignment) const
{
    if (text.isEmpty() || rect.width() <= 0) {
        return;
    }
    const QFont styleFont = font();
    const QFontMetricsF metrics(styleFont);
    // Line breaks in outside text would otherwise start a second line.
    QString line = DisplayText::clipped(text);
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    const QString shown = metrics.elidedText(line, Qt::ElideRight, rect.width(), Qt::TextSingleLine);
    painter.save();
    painter.setFont(styleFont);
    painter.setPen(color);
    painter.drawText(
        rect, int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    painter.restore();
}
