/*
 * Draws a plan's usage windows either as a row of rings with labels beneath or as a heading over
 * labelled bars. The kind settles which of the two when the object is built, and the list of
 * windows is cut to its limit there too, so both painters can lay out every window they hold. Both
 * get a window's share from the same helper, and both centre their block in the frame.
 */
#include "ui/tiles/integration/QuotaGauges.h"

#include "model/usage/QuotaMath.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double gaugeSpacing = 9;
constexpr double ringSide = 36;
constexpr double ringLine = 3;
constexpr double labelSpacing = 2;
// The track is the text's own colour at this opacity, so it follows the colour scheme.
constexpr double trackOpacity = 0.12;

constexpr double barSpacing = 5;
constexpr double barLabelWidth = 29;
constexpr double barHeight = 4;
constexpr double barFigureWidth = 28;

const TextStyle captionStyle { Theme::TextSize::micro, Theme::TextWeight::regular,
                               Theme::TextFace::standard };
const TextStyle gaugeFigureStyle { Theme::TextSize::caption, Theme::TextWeight::bold,
                                   Theme::TextFace::numeric };
const TextStyle barFigureStyle { Theme::TextSize::micro, Theme::TextWeight::semibold,
                                 Theme::TextFace::numeric };

// A rectangle without width is skipped, which covers an unused quota and a row too narrow for a
// bar.
void fillCapsule(QPainter &painter, const QRectF &rect, const QColor &color)
{
    if (!(rect.width() > 0)) {
        return;
    }
    // Half the shorter side rounds the ends fully. A fill only 2 wide and 4 high gets a radius of
    // 1, not 2.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    const QPainterPath capsule = ContinuousCorners::roundedRect(rect, radius);
    painter.fillPath(capsule, color);
}

} // namespace

// Kinds that end in "Gauge", in exactly that case, get rings; all others get bars.
QuotaGauges::QuotaGauges(const QString &kind, QList<UsageWindow> windows, IntegrationHeading heading)
    : m_gauge(kind.endsWith("Gauge"_L1))
    , m_windows(std::move(windows))
    , m_heading(std::move(heading))
{
    if (m_windows.size() > shownWindows) {
        m_windows.resize(shownWindows);
    }
}

void QuotaGauges::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    if (m_gauge) {
        paintGauges(painter, frame, scheme);
    } else {
        paintBars(painter, frame, scheme);
    }
}

void QuotaGauges::paintGauges(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    // Leaves before the division by the count below.
    if (m_windows.isEmpty()) {
        return;
    }
    const double count = double(m_windows.size());
    // The equal share of the frame once the gaps are taken off: two windows in 160 get (160 - 9) /
    // 2 = 75.5 each.
    const double widest = (frame.width() - gaugeSpacing * (count - 1)) / count;
    QList<double> widths;
    for (const UsageWindow &window : m_windows) {
        // A column follows its label between the ring's side and the equal share. With a share of
        // 75.5, labels of 20, 50 and 90 give 36, 50 and 75.5. The inner maximum keeps the upper
        // bound from dropping below the lower one in a narrow frame, which std::clamp does not
        // allow.
        widths.append(std::clamp(captionStyle.width(window.label), ringSide, std::max(ringSide, widest)));
    }
    double total = gaugeSpacing * (count - 1);
    for (const double width : std::as_const(widths)) {
        total += width;
    }
    const double labelHeight = captionStyle.lineHeight();
    const double top = frame.center().y() - (ringSide + labelSpacing + labelHeight) / 2;
    const QColor foreground = ThemeColor::primary().resolve(scheme);
    const QColor track = ThemeColor::primary().withAlpha(trackOpacity).resolve(scheme);

    // The columns are centred as a group, so short labels keep the rings close together instead of
    // spreading them over the frame.
    double left = frame.center().x() - total / 2;
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
        const UsageWindow &window = m_windows.at(i);
        const QuotaMath::QuotaShare share = QuotaMath::share(window.used);
        const double columnWidth = widths.at(i);
        // The circle fills the ring's square; its stroke is centred on it, half of it outside.
        const QRectF ring(left + (columnWidth - ringSide) / 2, top, ringSide, ringSide);

        // Keeps the pen and the brush of the ring from reaching the figure and the label drawn
        // after it.
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(track, ringLine, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(ring);
        // An unused window shows its track alone. For a fraction of 0.25 the span is -1440, a
        // quarter turn from twelve to three o'clock.
        if (share.fraction > 0) {
            const ThemeColor arc
                = share.low ? ThemeColor::hue(ThemeColor::Hue::orange) : ThemeColor::electric();
            painter.setPen(QPen(arc.resolve(scheme), ringLine, Qt::SolidLine, Qt::RoundCap));
            // Clockwise from twelve o'clock; Qt counts anticlockwise in sixteenths of a degree.
            painter.drawArc(ring, 90 * 16, -qRound(share.fraction * 360 * 16));
        }
        painter.restore();
        gaugeFigureStyle.drawLine(painter, ring, QuotaMath::figure(share.shown), foreground);

        captionStyle.drawLine(painter, QRectF(left, ring.bottom() + labelSpacing, columnWidth, labelHeight),
                              window.label, ThemeColor::muted().resolve(scheme));
        left += columnWidth + gaugeSpacing;
    }
}

void QuotaGauges::paintBars(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const double headingHeight = m_heading.height();
    const double rowHeight = std::max(captionStyle.lineHeight(), barFigureStyle.lineHeight());
    const double count = double(m_windows.size());
    // Each row is counted with the gap above it, so no gap is left over below the last one.
    const double total = headingHeight + count * (barSpacing + rowHeight);
    double top = frame.center().y() - total / 2;

    // Only the bars paint the heading; the rings do without it and so show no mark after a failed
    // fetch.
    m_heading.paint(painter, QRectF(frame.left(), top, frame.width(), headingHeight), scheme);
    top += headingHeight + barSpacing;

    const QColor foreground = ThemeColor::primary().resolve(scheme);
    const QColor track = ThemeColor::primary().withAlpha(trackOpacity).resolve(scheme);
    // One colour serves all the bars; unlike the rings, they do not change when a share is low.
    const QColor fill = ThemeColor::electric().resolve(scheme);
    for (const UsageWindow &window : m_windows) {
        const QuotaMath::QuotaShare share = QuotaMath::share(window.used);
        const QRectF row(frame.left(), top, frame.width(), rowHeight);
        captionStyle.drawLine(painter, QRectF(row.left(), row.top(), barLabelWidth, rowHeight), window.label,
                              foreground, Qt::AlignLeft);
        const double barLeft = row.left() + barLabelWidth + barSpacing;
        // The bar gets what the label, the figure and two gaps leave: 160 - 29 - 28 - 10 = 93. In
        // a row too narrow for these it is 0, and neither capsule is drawn.
        const double barWidth = std::max(0.0, row.width() - barLabelWidth - barFigureWidth - 2 * barSpacing);
        const QRectF bar(barLeft, row.center().y() - barHeight / 2, barWidth, barHeight);
        fillCapsule(painter, bar, track);
        // The fill uses the same shown percentage as the figure beside it, so the two agree: 40 in
        // a bar of 93 fills 37.2.
        fillCapsule(painter, QRectF(bar.topLeft(), QSizeF(barWidth * share.shown / 100, barHeight)), fill);
        barFigureStyle.drawLine(painter,
                                QRectF(row.right() - barFigureWidth, row.top(), barFigureWidth, rowHeight),
                                QuotaMath::figure(share.shown) + u'%', foreground, Qt::AlignRight);
        top += rowHeight + barSpacing;
    }
}
