#include "ui/system/SymbolLabel.h"

#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"

#include <QPainter>

namespace {

constexpr double gap = 6;

} // namespace

SymbolLabel::SymbolLabel(const QString &symbol, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_text(text)
{
    setFont(Theme::textFont(Theme::TextSize::body, Theme::TextWeight::medium, Theme::TextFace::standard));
    setAccessibleName(text);
}

// The theme's fonts are sized in pixels, so the symbol follows a text size.
double SymbolLabel::symbolSide() const
{
    return SymbolCatalog::side(Theme::pointSize(m_symbolSize));
}

void SymbolLabel::setSymbolStyle(Theme::TextSize size, const ThemeColor &color)
{
    m_symbolSize = size;
    m_symbolColor = color;
    updateGeometry();
    update();
}

QSize SymbolLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const double side = symbolSide();
    const double text = m_text.isEmpty() ? 0.0 : gap + metrics.horizontalAdvance(m_text);
    return { int(std::ceil(side + text)) + 1,
             int(std::ceil(std::max<double>(side, metrics.height()))) };
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = SectionKit::scheme(*this);
    const double side = symbolSide();
    const QRectF box(0, (height() - side) / 2, side, side);
    SymbolCatalog::shared().draw(painter, box, m_symbol, m_symbolColor.resolve(scheme));
    painter.setPen(ThemeColor::primary().resolve(scheme));
    painter.setFont(font());
    painter.drawText(QRectF(side + gap, 0, width() - side - gap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
