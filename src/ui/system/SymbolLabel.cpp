/*
 * Draws a symbol and a line of text side by side as one widget, measured by the symbol's visible
 * ink and not by the square box it is drawn in. ink() supplies that rectangle to both sizeHint()
 * and paintEvent(), so the space asked for and the space used agree.
 */
#include "ui/system/SymbolLabel.h"

#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <cmath>

SymbolLabel::SymbolLabel(const QString &symbol, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_text(text)
{
    setFont(Theme::textFont(Theme::TextSize::body, Theme::TextWeight::medium, Theme::TextFace::standard));
    setAccessibleName(text);
}

// The theme's fonts are sized in pixels, so the symbol follows a text size.
QRectF SymbolLabel::ink() const
{
    return SymbolCatalog::shared().inkRect(m_symbol,
                                           SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body)));
}

QSize SymbolLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QRectF glyph = ink();
    // Without text the spacing is dropped too: ink 12.3 wide then gives a hint of 13 + 1 = 14.
    const double text = m_text.isEmpty() ? 0.0 : Theme::defaultSpacing + metrics.horizontalAdvance(m_text);
    return { int(std::ceil(glyph.width() + text)) + 1,
             int(std::ceil(std::max<double>(glyph.height(), metrics.height()))) };
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = SectionKit::scheme(*this);
    const QRectF glyph = ink();
    // This must be the side that ink() measures with, or the offset below would not match the
    // drawn glyph.
    const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
    // The glyph's box placed so that its ink starts at the leading edge, centred vertically.
    const QPointF corner(-glyph.left(), height() / 2.0 - glyph.center().y());
    // If the ink spans 2 to 14 in its box, the box is placed at x = -2 and the ink covers 0 to 12.
    // The text therefore starts at the ink's width plus the spacing, not at the edge of the box.
    SymbolCatalog::shared().draw(painter, QRectF(corner, QSizeF(side, side)), m_symbol,
                                 ThemeColor::primary().resolve(scheme));
    painter.setPen(ThemeColor::primary().resolve(scheme));
    painter.setFont(font());
    const double textLeft = glyph.width() + Theme::defaultSpacing;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
