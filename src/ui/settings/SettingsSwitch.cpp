/*
 * Draws a checkable button as a track with a knob and lets the whole widget rectangle toggle it.
 * QAbstractButton keeps the checked, down and focus state, and paintEvent() reads that state
 * afresh each time, so nothing is stored here. The size hint and the painting take the track's
 * size from the same metrics and have to stay in step.
 */
#include "ui/settings/SettingsSwitch.h"

#include "model/settings/SettingsMetrics.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr double offTrackOpacity = 0.8;

} // namespace

SettingsSwitch::SettingsSwitch(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsSwitch::sizeHint() const
{
    // Rounded up because a QSize holds whole pixels: a track 15.5 high would ask for 16, and the
    // painting centres it in what is left over.
    return { int(std::ceil(SettingsMetrics::switchWidth)), int(std::ceil(SettingsMetrics::switchHeight)) };
}

bool SettingsSwitch::hitButton(const QPoint &position) const
{
    return rect().contains(position);
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme(palette());
    const QRectF track = QRectF(0, 0, SettingsMetrics::switchWidth, SettingsMetrics::switchHeight)
                             .translated((width() - SettingsMetrics::switchWidth) / 2,
                                         (height() - SettingsMetrics::switchHeight) / 2);
    const double radius = track.height() / 2;

    // Off, the track is the theme's grey, deep enough to stand out 3:1 from a card or the window
    // in either scheme, with the white knob as clear on it: a faint track on a light card left
    // the white knob on nearly nothing.
    QColor fill = isChecked() ? ThemeColor::electric().resolve(scheme)
                              : ThemeColor::hue(ThemeColor::Hue::gray).withAlpha(offTrackOpacity).resolve(scheme);
    if (!isEnabled()) {
        // Scales the alpha the fill already has instead of setting one, so 0.8 becomes 0.4 and the
        // off track stays fainter than a full one.
        fill.setAlphaF(fill.alphaF() * 0.5f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    if (hasFocus()) {
        QColor ring = ThemeColor::electric().resolve(scheme);
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and straddles its path, so a path 1 outside the track puts the ring's
        // inner edge on the track's edge. The radius grows by the same 1 to keep the curves
        // parallel.
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }

    const double inset = 1.5;
    const double knob = track.height() - 2 * inset;
    // QRectF::right() is left plus width, without QRect's one-pixel difference, so both ends get
    // the same inset. A track 20 high gives a knob of 17.
    const double x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    painter.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    painter.setBrush(isDown() ? QColor(235, 235, 235) : QColor(255, 255, 255));
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
}
