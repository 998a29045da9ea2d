/*
 * Draws a title and a percentage in one row with a progress bar under it. The share is computed at
 * construction from the context's date in the system time zone, and the percent text is derived
 * from it, so text and bar show the same moment. Paint places the percentage first and gives the
 * title what remains.
 */
#include "ui/tiles/simple/ProgressTile.h"

#include "model/faces/TimerFace.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"

#include <QPainter>
#include <QTimeZone>
#include <algorithm>

namespace {

constexpr double progressSpacing = 6;
constexpr double headerSpacing = 8;
constexpr double barHeight = 5;
const TextStyle progressTitleStyle { Theme::TextSize::micro, Theme::TextWeight::semibold,
                                     Theme::TextFace::standard };
const TextStyle percentStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::numeric };

} // namespace

// m_percent is built from m_fraction, so m_fraction must stay declared before it in the class:
// members are initialised in declaration order.
ProgressTile::ProgressTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_title(context.titleOrName())
    , m_fraction(TimeMath::progress(context.date, TimerFace::progressUnit(context.widget.kind),
                                    QTimeZone::systemTimeZone()))
    , m_percent(TimerFace::percent(m_fraction))
{
}

void ProgressTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor ink = ThemeColor::primary().resolve(scheme);
    const double rowHeight = std::max(progressTitleStyle.lineHeight(), percentStyle.lineHeight());
    const double top = frame.center().y() - (rowHeight + progressSpacing + barHeight) / 2;

    // One unit is added to the measured text, and the result is capped at the frame's width.
    const double percentWidth = std::min(percentStyle.width(m_percent) + 1, frame.width());
    percentStyle.drawLine(painter, QRectF(frame.right() - percentWidth, top, percentWidth, rowHeight),
                          m_percent, ink, Qt::AlignRight);
    // In a frame 100 wide, a percentage box of 25 leaves the title 100 - 25 - 8 = 67. The lower
    // bound of zero stops a narrow frame from giving a negative width.
    progressTitleStyle.drawLine(
        painter,
        QRectF(frame.left(), top, std::max(frame.width() - percentWidth - headerSpacing, 0.0), rowHeight),
        m_title, ink, Qt::AlignLeft);

    const QRectF track(frame.left(), top + rowHeight + progressSpacing, frame.width(), barHeight);
    const double radius = barHeight / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::primary().withAlpha(0.12).resolve(scheme));
    painter.drawRoundedRect(track, radius, radius);
    if (m_fraction > 0) {
        QRectF filled = track;
        // The fill is at least as wide as the bar is high, so its round ends keep their shape: 2%
        // of a track 100 wide would be 2 but is drawn 5 wide. A share of zero draws no fill.
        filled.setWidth(std::max(track.width() * std::clamp(m_fraction, 0.0, 1.0), barHeight));
        painter.setBrush(ThemeColor::hue(ThemeColor::Hue::mint).resolve(scheme));
        painter.drawRoundedRect(filled, radius, radius);
    }
    painter.restore();
}
