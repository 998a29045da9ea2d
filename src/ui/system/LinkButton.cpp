/*
 * Shows its text with no frame or background of its own and leaves clicks to QAbstractButton.
 */
#include "ui/system/LinkButton.h"

#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>

LinkButton::LinkButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(Theme::font(Theme::NamedStyle::caption));
    setCursor(Qt::PointingHandCursor);
}

QSize LinkButton::sizeHint() const
{
    // Measured in the font that paintEvent() draws with, plus 2 pixels each way, so the hint
    // follows a later font change.
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(text()) + 2, metrics.height() + 2 };
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor color = Theme::controlInk(*this, ThemeColor::electricText().resolve(SectionKit::scheme(*this)));
    // With no frame to sink, fading the ink is what shows a press.
    if (isDown()) {
        color.setAlphaF(0.6);
    }
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
