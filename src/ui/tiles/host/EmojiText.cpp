#include "ui/tiles/host/EmojiText.h"

#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

EmojiText::EmojiText(QString text, QObject *parent)
    : TileView(parent)
    , m_text(std::move(text))
{
}

void EmojiText::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const TextStyle style { Theme::TextSize::display, Theme::TextWeight::regular, Theme::TextFace::standard };
    style.drawLine(painter, frame, m_text, ThemeColor::primary().resolve(scheme));
}
