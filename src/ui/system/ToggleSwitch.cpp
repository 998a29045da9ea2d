/*
 * Paints a checkable button as a sliding switch; the state, clicks and keys come from
 * QAbstractButton.
 */
#include "ui/system/ToggleSwitch.h"

#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the switch, but a click does not take the focus from another control.
    setFocusPolicy(Qt::TabFocus);
}

QSize ToggleSwitch::sizeHint() const
{
    return { 38, 22 };
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = SectionKit::scheme(*this);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A factor below 100 makes lighter() darken, so the off track is dimmed in the dark scheme and
    // brightened in the light one.
    QColor fill = isChecked() ? ThemeColor::electric().resolve(scheme)
                              : ThemeColor::muted().resolve(scheme).lighter(scheme == ColorScheme::dark ? 60 : 150);
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.45);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 38 by 22 the track spans 1 to 37 and is 20 high, so the knob is 16 wide and starts at x =
    // 3 when off and 37 - 2 - 16 = 19 when on.
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(255, 255, 255, isEnabled() ? 255 : 170));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
