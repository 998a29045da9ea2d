#include "ui/panels/SegmentButton.h"

#include "model/dock/PressMotion.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int paddingX = 12;
constexpr int paddingY = 5;
constexpr double radius = 6;

} // namespace

SegmentButton::SegmentButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::semibold, Theme::TextFace::standard));
}

QSize SegmentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(text()) + 2 * paddingX, metrics.height() + 2 * paddingY };
}

void SegmentButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SegmentButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme(palette());
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isDown()) {
        const QPointF centre = bounds.center();
        painter.translate(centre);
        painter.scale(PressMotion::pressedScale, PressMotion::pressedScale);
        painter.translate(-centre);
    }
    // The others stay a faint tint of the ink (fainter on the dark panel, whose accent is
    // lighter), so that the accent stands out by 3:1 or more in either scheme; hovering outlines
    // them instead of filling them further.
    const ThemeColor tint { QColor(0, 0, 0, 18), QColor(255, 255, 255, 10) };
    const QColor fill = isChecked() ? ThemeColor::electric().resolve(scheme) : tint.resolve(scheme);
    const QColor ink = isChecked() ? QColor(Qt::white) : ThemeColor::primary().resolve(scheme);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, isEnabled() ? fill : ThemeColor::primary().withAlpha(0.04).resolve(scheme));
    if (hasFocus() || (m_hovered && !isChecked() && isEnabled())) {
        painter.setPen(QPen(hasFocus() ? ThemeColor::electric().resolve(scheme)
                                       : ThemeColor::primary().withAlpha(0.2).resolve(scheme),
                            1.5));
        painter.drawPath(shape);
    }
    painter.setPen(isEnabled() ? ink : ThemeColor::muted().resolve(scheme));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
