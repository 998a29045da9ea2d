/*
 * Draws the latest value of a connected widget in a layout that is chosen once, in the
 * constructor. Painting switches on that layout, and each layout adds up the heights of its rows
 * and gaps, centres the block in the frame and then walks a top coordinate down through it. The
 * quota layout is handed to another painter. Except for the connect row, the layouts read the
 * value without checking it, because the choice guarantees one.
 */
#include "ui/tiles/integration/IntegrationTile.h"

#include "model/catalog/Catalog.h"
#include "ui/theme/AssetIcon.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/charts/ContributionGrid.h"
#include "ui/tiles/charts/Sparkline.h"
#include "ui/tiles/integration/FittedText.h"
#include "ui/tiles/integration/IntegrationHeading.h"
#include "ui/tiles/integration/QuotaGauges.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Size = Theme::TextSize;
using Weight = Theme::TextWeight;
using Face = Theme::TextFace;

const TextStyle caption { Size::micro, Weight::regular, Face::standard };
const TextStyle captionBold { Size::micro, Weight::bold, Face::standard };
const TextStyle captionSemibold { Size::micro, Weight::semibold, Face::standard };
const TextStyle captionFigure { Size::micro, Weight::bold, Face::numeric };
const TextStyle metricFigure { Size::heading, Weight::bold, Face::numeric };
const TextStyle largeFigure { Size::title, Weight::bold, Face::numeric };

// The room between views in a row where nothing else is asked for.
constexpr double defaultSpacing = 8;

constexpr double connectIconSize = 22;
constexpr double connectSpacing = 8;
constexpr double connectLineSpacing = 4;
// Used both for counting and for drawing the status, so the reserved height and the drawn lines
// agree.
constexpr int connectStatusLines = 2;

constexpr double numberSpacing = 3;
// The smallest share of the style's size a figure shrinks to before it is cut; the other minimum
// scales work the same way.
constexpr double numberMinimumScale = 0.6;

constexpr int overviewColumns = 3;
constexpr double overviewSpacing = 7;
constexpr double overviewColumnSpacing = 8;
constexpr double overviewLabelSpacing = 2;
constexpr double overviewMinimumScale = 0.65;

constexpr double chartSpacing = 3;
constexpr double sparklineHeight = 26;

constexpr int watchlistRows = 3;
constexpr double watchlistSpacing = 5;
constexpr double watchlistMinimumScale = 0.7;

constexpr double contributionsSpacing = 5;
constexpr double gridHeight = 30;

// Takes the place of an absent value text only; a text that is present but empty is drawn as it
// is.
const QString missing = u"—"_s;

// The failure's words.
ThemeColor orange()
{
    return ThemeColor::hueText(ThemeColor::Hue::orange);
}

} // namespace

// The definition and the layout are made from the members, as the parameters have been moved from
// by then. The widget and the value must therefore stay declared before them.
IntegrationTile::IntegrationTile(DockWidget widget, std::optional<RemoteValue> value, QObject *parent)
    : TileView(parent)
    , m_widget(std::move(widget))
    , m_value(std::move(value))
    , m_definition(Catalog::find(m_widget.kind))
    , m_layout(IntegrationLayouts::choose(m_widget.kind, m_value))
{
}

// A layout other than connect implies a value with a value text, so these branches may dereference
// m_value. A new layout needs its own case here, since there is no default.
void IntegrationTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    switch (m_layout) {
    case IntegrationLayout::connect:
        paintConnect(painter, frame, scheme);
        return;
    case IntegrationLayout::quota:
        QuotaGauges(m_widget.kind, m_value->usageWindows,
                    IntegrationHeading(m_widget, m_definition, m_value->failed))
            .paint(painter, frame, scheme);
        return;
    case IntegrationLayout::watchlist:
        paintWatchlist(painter, frame, scheme);
        return;
    case IntegrationLayout::contributions:
        paintContributions(painter, frame, scheme);
        return;
    case IntegrationLayout::overview:
        paintOverview(painter, frame, scheme);
        return;
    case IntegrationLayout::chart:
        paintChart(painter, frame, scheme);
        return;
    case IntegrationLayout::number:
        paintNumber(painter, frame, scheme);
        return;
    }
}

// The only layout that can be reached without a value, so each flag is read behind a check.
// Loading wins over failure for the words, but the colour follows failure alone: a value with both
// flags set reads "Updating…" in orange.
void IntegrationTile::paintConnect(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    QString status = tr("Connect account");
    ThemeColor statusColor = ThemeColor::muted();
    if (m_value && m_value->loading) {
        status = tr("Updating…");
    } else if (m_value && m_value->failed) {
        status = tr("Connection unavailable");
    }
    if (m_value && m_value->failed) {
        statusColor = orange();
    }

    // The text starts 30 points in, after the 22 of the icon and a gap of 8.
    const double textLeft = frame.left() + connectIconSize + connectSpacing;
    const double textWidth = std::max(0.0, frame.right() - textLeft);
    // The count is 0 when the frame leaves no width for text; one line is kept so that the block's
    // height stays that of a name over a status.
    const int lines = std::max(1, FittedText::lineCount(status, caption, textWidth, connectStatusLines));
    const double nameHeight = captionSemibold.lineHeight();
    const double statusHeight = lines * caption.lineHeight();
    const double textHeight = nameHeight + connectLineSpacing + statusHeight;
    const double middle = frame.center().y();

    AssetIcon(m_definition, connectIconSize)
        .paint(painter, QRectF(frame.left(), middle - connectIconSize / 2, connectIconSize, connectIconSize),
               scheme);
    // The icon and the text block are centred separately, so a status of two lines moves the name
    // up by half a line and leaves the icon where it is.
    const double top = middle - textHeight / 2;
    captionSemibold.drawLine(painter, QRectF(textLeft, top, textWidth, nameHeight), m_definition.name,
                             ThemeColor::primary().resolve(scheme), Qt::AlignLeft);
    // Takes the same width, style and cap as the count above, so that the lines fit the height
    // reserved for them.
    FittedText::drawLines(painter,
                          QRectF(textLeft, top + nameHeight + connectLineSpacing, textWidth, statusHeight),
                          status, caption, statusColor.resolve(scheme), connectStatusLines);
}

void IntegrationTile::paintNumber(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const IntegrationHeading heading(m_widget, m_definition, m_value->failed);
    const double figureHeight = largeFigure.lineHeight();
    const double subtitleHeight = caption.lineHeight();
    const double total = heading.height() + numberSpacing + figureHeight + numberSpacing + subtitleHeight;
    // The row heights come from the fonts, not from the frame. A block of 50 in a frame 40 high
    // starts 5 above it and ends 5 below.
    double top = frame.center().y() - total / 2;

    heading.paint(painter, QRectF(frame.left(), top, frame.width(), heading.height()), scheme);
    top += heading.height() + numberSpacing;
    FittedText::drawLine(painter, QRectF(frame.left(), top, frame.width(), figureHeight),
                         m_value->value.value_or(missing), largeFigure, ThemeColor::primary().resolve(scheme),
                         Qt::AlignLeft, numberMinimumScale);
    top += figureHeight + numberSpacing;
    // After a failed fetch the figure stays and only the subtitle gives way to the failure's
    // words, next to the mark in the heading.
    const bool failed = m_value->failed;
    caption.drawLine(painter, QRectF(frame.left(), top, frame.width(), subtitleHeight),
                     failed ? tr("Update failed") : m_value->subtitle,
                     (failed ? orange() : ThemeColor::muted()).resolve(scheme), Qt::AlignLeft);
}

void IntegrationTile::paintOverview(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const IntegrationHeading heading(m_widget, m_definition, m_value->failed);
    const double labelHeight = caption.lineHeight();
    const double figureHeight = metricFigure.lineHeight();
    const double total
        = heading.height() + overviewSpacing + labelHeight + overviewLabelSpacing + figureHeight;
    double top = frame.center().y() - total / 2;

    heading.paint(painter, QRectF(frame.left(), top, frame.width(), heading.height()), scheme);
    top += heading.height() + overviewSpacing;

    // The first() call must not ask for more than the list holds, hence the smaller of the two.
    // This layout is chosen only with at least one metric, so the division by the count below is
    // never by zero.
    const QList<ServiceMetric> metrics
        = m_value->metrics.first(std::min<qsizetype>(overviewColumns, m_value->metrics.size()));
    const double count = double(metrics.size());
    // Three metrics in a width of 160 get (160 - 16) / 3 = 48 each, and two get (160 - 8) / 2 =
    // 76.
    const double columnWidth = (frame.width() - overviewColumnSpacing * (count - 1)) / count;
    double left = frame.left();
    for (const ServiceMetric &metric : metrics) {
        caption.drawLine(painter, QRectF(left, top, columnWidth, labelHeight), metric.label,
                         ThemeColor::muted().resolve(scheme), Qt::AlignLeft);
        // Each figure is fitted to its own column, so neighbours can end up at different sizes.
        FittedText::drawLine(
            painter, QRectF(left, top + labelHeight + overviewLabelSpacing, columnWidth, figureHeight),
            metric.value, metricFigure, ThemeColor::primary().resolve(scheme), Qt::AlignLeft,
            overviewMinimumScale);
        left += columnWidth + overviewColumnSpacing;
    }
}

void IntegrationTile::paintChart(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const IntegrationHeading heading(m_widget, m_definition, m_value->failed);
    // The heading and the figure share one row, which is as high as the taller of them.
    const double rowHeight = std::max(heading.height(), captionFigure.lineHeight());
    const double subtitleHeight = caption.lineHeight();
    const double total = rowHeight + chartSpacing + subtitleHeight + chartSpacing + sparklineHeight;
    double top = frame.center().y() - total / 2;

    // The figure keeps its own width at the trailing edge; the heading has the rest.
    const QString figure = m_value->value.value_or(missing);
    // The figure gets at most half the row. In a width of 160, a figure of 50 leaves the heading
    // 160 - 50 - 8 = 102, while one of 100 is held to 80 and leaves 72.
    const double figureWidth = std::min(captionFigure.width(figure), frame.width() / 2);
    // A figure without width needs no gap, so the heading then has the whole row.
    const double headingWidth
        = std::max(0.0, frame.width() - figureWidth - (figureWidth > 0 ? defaultSpacing : 0));
    heading.paint(painter, QRectF(frame.left(), top, headingWidth, rowHeight), scheme);
    captionFigure.drawLine(painter, QRectF(frame.right() - figureWidth, top, figureWidth, rowHeight), figure,
                           ThemeColor::primary().resolve(scheme), Qt::AlignRight);
    top += rowHeight + chartSpacing;

    // The subtitle is drawn as it comes even after a failed fetch; in this layout only the
    // heading's mark tells of the failure.
    caption.drawLine(painter, QRectF(frame.left(), top, frame.width(), subtitleHeight), m_value->subtitle,
                     ThemeColor::hueText(ThemeColor::Hue::green).resolve(scheme), Qt::AlignRight);
    top += subtitleHeight + chartSpacing;

    // The layout's rule ensures at least two numbers here, enough for a line.
    Sparkline(m_value->numbers, ThemeColor::hue(ThemeColor::Hue::green))
        .paint(painter, QRectF(frame.left(), top, frame.width(), sparklineHeight), scheme);
}

void IntegrationTile::paintWatchlist(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    // Rows only, without a heading: a refresh under way or a failed one brings none, and the
    // tile stays empty until rows come.
    const QList<ServiceRow> rows
        = m_value->rows.first(std::min<qsizetype>(watchlistRows, m_value->rows.size()));
    const double rowHeight = caption.lineHeight();
    const double count = double(rows.size());
    // Three rows have two gaps between them. The lower bound covers an empty list, where the count
    // less one would be negative; the loop then draws nothing.
    const double total = count * rowHeight + std::max(0.0, count - 1) * watchlistSpacing;
    double top = frame.center().y() - total / 2;

    const QColor foreground = ThemeColor::primary().resolve(scheme);
    // The gap between title and subtitle is taken off first, and the two widths below add up to
    // what is left.
    const double room = std::max(0.0, frame.width() - defaultSpacing);
    for (const ServiceRow &row : rows) {
        // The subtitle (the price and its change) keeps what it needs at its smallest size; the
        // title gets at least half the row.
        const double titleNatural = captionBold.width(row.title);
        const double subtitleNeeded = caption.width(row.subtitle) * watchlistMinimumScale;
        // Take a room of 160 and a title of 120. A subtitle of 100 needs 70, so the title gets 90
        // and the subtitle shrinks to 0.7. A subtitle of 200 needs 140, so the title gets its
        // half, 80, and the subtitle is cut in the other 80. A title of 40 takes just 40 and
        // leaves 120.
        const double titleWidth = std::min(titleNatural, std::max(room - subtitleNeeded, room / 2));
        const double subtitleWidth = room - titleWidth;
        captionBold.drawLine(painter, QRectF(frame.left(), top, titleWidth, rowHeight), row.title, foreground,
                             Qt::AlignLeft);
        FittedText::drawLine(painter, QRectF(frame.right() - subtitleWidth, top, subtitleWidth, rowHeight),
                             row.subtitle, caption, foreground, Qt::AlignRight, watchlistMinimumScale);
        top += rowHeight + watchlistSpacing;
    }
}

// The contribution grid is the only layout with a label of its own; the others return an empty
// string.
QString IntegrationTile::accessibleLabel() const
{
    return m_layout == IntegrationLayout::contributions ? ContributionGrid::accessibleLabel() : QString();
}

// Chosen by kind alone, without a look at the numbers, so the list handed to the grid may be
// empty. The grid's height is fixed, which keeps the heading and the subtitle in place whatever it
// holds.
void IntegrationTile::paintContributions(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const IntegrationHeading heading(m_widget, m_definition, m_value->failed);
    const double subtitleHeight = caption.lineHeight();
    const double total
        = heading.height() + contributionsSpacing + gridHeight + contributionsSpacing + subtitleHeight;
    double top = frame.center().y() - total / 2;

    heading.paint(painter, QRectF(frame.left(), top, frame.width(), heading.height()), scheme);
    top += heading.height() + contributionsSpacing;
    ContributionGrid(m_value->numbers)
        .paint(painter, QRectF(frame.left(), top, frame.width(), gridHeight), scheme);
    top += gridHeight + contributionsSpacing;
    caption.drawLine(painter, QRectF(frame.left(), top, frame.width(), subtitleHeight), m_value->subtitle,
                     ThemeColor::muted().resolve(scheme), Qt::AlignLeft);
}
