/*
 * Paints a symbol in a widget that asks for no more room than the symbol's ink. sizeHint() and
 * paintEvent() both measure through ink(), so they must keep the same symbol and point size.
 */
#include "ui/theme/SymbolImage.h"

#include "ui/theme/SymbolCatalog.h"

#include <QPainter>
#include <cmath>

SymbolImage::SymbolImage(const QString &symbol, double pointSize, const ThemeColor &color, QWidget *parent,
                         Theme::TextWeight weight)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_pointSize(pointSize)
    , m_color(color)
    , m_weight(weight)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF SymbolImage::ink() const
{
    return SymbolCatalog::shared().inkRect(m_symbol, SymbolCatalog::side(m_pointSize));
}

QSize SymbolImage::sizeHint() const
{
    const QRectF glyph = ink();
    // Rounded up, as a hint in whole pixels must not cut measured ink: 11.2 becomes 12.
    return { int(std::ceil(glyph.width())), int(std::ceil(glyph.height())) };
}

void SymbolImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF glyph = ink();
    const double side = SymbolCatalog::side(m_pointSize);
    // The glyph's box placed so that its ink sits in the middle of the widget.
    const QPointF corner = QRectF(rect()).center() - glyph.center();
    // The box may begin outside the widget: with ink from 6 to 18 in a widget 12 wide, it starts
    // at -6.
    SymbolCatalog::shared().draw(painter, QRectF(corner, QSizeF(side, side)), m_symbol,
                                 m_color.resolve(Theme::scheme(palette())), m_weight);
}
