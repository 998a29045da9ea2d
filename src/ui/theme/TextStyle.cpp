#include "ui/theme/TextStyle.h"

#include "model/common/DisplayText.h"
#include "ui/theme/TabularLabel.h"
#include "ui/theme/WordsSurface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <unordered_map>

namespace {

// A style's font, made once per thread: a font made afresh looks its font engine up again, which
// costs a redraw of a tile more than its text.
const QFont &textStyleFont(const TextStyle &style)
{
    thread_local std::unordered_map<int, QFont> fonts;
    const int key = ((style.named ? int(*style.named) + 1 : 0) << 12) | (int(style.size) << 8)
        | (int(style.weight) << 4) | int(style.face);
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        found = fonts.emplace(key, style.font()).first;
    }
    return found->second;
}

// Whether the line surely fits the width without measuring it: plain ASCII, which the style's
// own face draws, no wider than its widest letter each.
bool textStyleSurelyFits(const QString &line, const QFont &font, const QFontMetricsF &metrics, double width)
{
    for (const QChar c : line) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    const double spacing = std::max(0.0, font.letterSpacing());
    return double(line.size()) * (metrics.maxWidth() + spacing) <= width;
}

} // namespace

TextStyle TextStyle::of(Theme::NamedStyle style, Theme::TextFace face)
{
    return of(style, Theme::weight(style), face);
}

TextStyle TextStyle::of(Theme::NamedStyle style, Theme::TextWeight weight, Theme::TextFace face)
{
    TextStyle text;
    text.weight = weight;
    text.face = face;
    text.named = style;
    return text;
}

QFont TextStyle::font() const
{
    return named ? Theme::font(*named, weight, face) : Theme::textFont(size, weight, face);
}

double TextStyle::lineHeight() const
{
    return QFontMetricsF(textStyleFont(*this)).height();
}

double TextStyle::width(const QString &text) const
{
    const QString clipped = DisplayText::clipped(text);
    if (evenDigits) {
        return TabularLabel::laidOut(clipped, textStyleFont(*this)).width;
    }
    return QFontMetricsF(textStyleFont(*this)).horizontalAdvance(clipped);
}

void TextStyle::drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color,
                         Qt::Alignment alignment) const
{
    if (text.isEmpty() || rect.width() <= 0) {
        return;
    }
    const QFont &styleFont = textStyleFont(*this);
    const QFontMetricsF metrics(styleFont);
    // Line breaks in outside text would otherwise start a second line.
    QString line = DisplayText::clipped(text);
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    const QString shown
        = WordsSurface::takesWholeText(painter) || textStyleSurelyFits(line, styleFont, metrics, rect.width())
        ? line
        : metrics.elidedText(line, Qt::ElideRight, rect.width(), Qt::TextSingleLine);
    painter.save();
    painter.setFont(styleFont);
    painter.setPen(color);
    if (evenDigits) {
        TabularLabel::draw(painter, rect, shown, styleFont, alignment);
        painter.restore();
        return;
    }
    painter.drawText(
        rect, int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    painter.restore();
}
