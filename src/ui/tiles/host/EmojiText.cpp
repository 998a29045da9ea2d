/*
 * Draws the text as one centred line, through the theme's own style when its font will do and
 * otherwise directly with the font that presenting() chose for the text.
 */
#include "ui/tiles/host/EmojiText.h"

#include "model/common/DisplayText.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/theme/WordsSurface.h"

#include <QFontMetricsF>
#include <QPainter>

EmojiText::EmojiText(QString text, QObject *parent)
    : TileView(parent)
    , m_text(std::move(text))
{
}

void EmojiText::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const TextStyle style { Theme::TextSize::display, Theme::TextWeight::regular, Theme::TextFace::standard };
    const QFont font = Theme::presenting(style.font(), m_text);
    if (font == style.font()) {
        style.drawLine(painter, frame, m_text, ThemeColor::primary().resolve(scheme));
        return;
    }
    // An emoji asked for in colour, from the colour emoji font.
    QString line = DisplayText::clipped(m_text);
    // Line breaks become spaces before the width is measured, so that the text measured is the
    // single line that is drawn.
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    // A surface that takes whole text gets the line uncut; on any other it ends in an ellipsis at
    // the frame's width.
    if (!WordsSurface::takesWholeText(painter)) {
        line = QFontMetricsF(font).elidedText(line, Qt::ElideRight, frame.width(), Qt::TextSingleLine);
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(ThemeColor::primary().resolve(scheme));
    painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, line);
    painter.restore();
}
