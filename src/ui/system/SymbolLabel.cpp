#include "ui/system/SymbolLabel.h"

#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>

namespace {

constexpr double gap = 6;

// The theme's fonts are sized in pixels, so the symbol follows the text size the label shows.
double symbolSide()
{
    return SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
}

} // namespace

SymbolLabel::SymbolLabel(const QString &symbol, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_text(text)
{
    setFont(Theme::textFont(Theme::TextSize::body, Theme::TextWeight::medium, Theme::TextFace::standard));
    setAccessibleName(text);
}

QSize SymbolLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const double side = symbolSide();
    return { int(std::ceil(side + gap + metrics.horizontalAdvance(m_text))) + 1,
             int(std::ceil(std::max<double>(side, metrics.height()))) };
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ThemeColor::primary().resolve(SectionKit::scheme(*this));
    const double side = symbolSide();
    const QRectF box(0, (height() - side) / 2, side, side);
    SymbolCatalog::shared().draw(painter, box, m_symbol, color);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(QRectF(side + gap, 0, width() - side - gap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
