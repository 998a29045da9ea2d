/*
 * Turns the shared metrics into one tile, whose kind string picks a gauge, a chart or the network
 * rates. When SystemMetrics signals, face() rebuilds a text of what the tile would show, and
 * changed goes out only if that text differs from m_face. Painting does not use that text: it
 * reads the snapshot and histories afresh. A reading that a paint path draws must therefore be in
 * face() too, or its changes would not reach the screen.
 */
#include "ui/system/MetricTile.h"

#include "model/catalog/Catalog.h"
#include "model/common/ByteCount.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/faces/ChartMath.h"
#include "services/system/SystemMetrics.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/tiles/charts/GaugeRing.h"
#include "ui/tiles/charts/Sparkline.h"

#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The chart block is one header row, this gap and the chart; paintChart() centres their sum, so a
// change here moves the whole block.
constexpr double chartSpacing = 3;
constexpr double chartHeight = 31;
constexpr double networkSpacing = 5;
constexpr double headerSpacing = 8;
const TextStyle headerStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::standard };
const TextStyle chartValueStyle { Theme::TextSize::caption, Theme::TextWeight::bold,
                                  Theme::TextFace::numeric };
const TextStyle downloadStyle { Theme::TextSize::body, Theme::TextWeight::semibold,
                                Theme::TextFace::numeric };
const TextStyle uploadStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::numeric };

// A header row: the label at the leading edge, what trails it at the trailing edge.
void drawHeaderLabel(QPainter &painter, const QRectF &row, double trailingWidth, const QString &label,
                     const QColor &ink)
{
    // The label gets what the trailing item and the gap leave: a row 100 wide with 30 trailing
    // leaves 62. The floor of zero keeps the width from going negative when the trailing item
    // fills the row.
    headerStyle.drawLine(painter,
                         QRectF(row.left(), row.top(),
                                std::max(row.width() - trailingWidth - headerSpacing, 0.0), row.height()),
                         label, ink, Qt::AlignLeft);
}

} // namespace

// The last initialiser calls face(), which reads m_widget and m_system. Members are set in the
// order they are declared, so m_face has to stay declared after both.
MetricTile::MetricTile(const DockWidget &widget, const ThemeColor &accent, SystemMetrics &system,
                       QObject *parent)
    : TileView(parent)
    , m_widget(widget)
    , m_definition(Catalog::find(widget.kind))
    , m_accent(accent)
    , m_system(system)
    , m_face(face())
{
    connect(&system, &SystemMetrics::changed, this, [this] {
        QString next = face();
        // The new text is stored before the signal goes out, so the next reading is compared with
        // what was last announced.
        if (next != m_face) {
            m_face = std::move(next);
            Q_EMIT changed();
        }
    });
}

QString MetricTile::face() const
{
    // Worked out again on every reading the holder publishes, so each counts as one evaluation.
    ProbeCounters::bump(Probe::widgetBody);
    const MetricsSnapshot &snapshot = m_system.snapshot();
    switch (layout(m_widget.kind)) {
    case Layout::gauge: {
        const std::optional<double> shown = value(m_widget.kind, snapshot);
        // The label alone would miss an arc that moves while its rounded figure stays. Seventeen
        // significant digits tell any two doubles apart, so the slightest move of the fraction
        // changes the text; a fraction of 0.5 adds "0.5".
        return ChartMath::gaugeLabel(shown) + u' '
            + QString::number(ChartMath::gaugeFraction(shown), 'g', 17);
    }
    case Layout::chart: {
        // The fallback to the CPU and the choice of history repeat those in paintChart(), and the
        // two have to stay in step.
        QString text = ChartMath::gaugeLabel(value(m_widget.kind, snapshot).value_or(snapshot.cpu));
        const QList<double> &history
            = m_widget.kind.startsWith(u"ram"_s) ? m_system.ramHistory() : m_system.cpuHistory();
        // Every point joins the text, so a new sample that bends the line counts as a change even
        // when the figure above it stays the same. A history that shifts along equal points gives
        // the same text and the same line.
        for (const double point : history) {
            text += u' ' + QString::number(point, 'g', 17);
        }
        return text;
    }
    case Layout::network:
        // Compared as written, so a rate that moves by less than its text shows causes no redraw.
        return rateText(snapshot.download) + u' ' + rateText(snapshot.upload);
    }
    return {};
}

QString MetricTile::accessibleLabel() const
{
    if (layout(m_widget.kind) != Layout::gauge) {
        return {};
    }
    const std::optional<double> shown = value(m_widget.kind, m_system.snapshot());
    const QString figure = ChartMath::gaugeLabel(shown);
    // The dash is how gaugeLabel() writes a missing reading; caught here, it is not read out with
    // a percent sign and a unit.
    if (figure == u"—"_s) {
        return u"No reading"_s;
    }
    return figure + (m_widget.kind == u"battery"_s ? u"% charged"_s : u"% in use"_s);
}

MetricTile::Layout MetricTile::layout(const QString &kind)
{
    // The network test comes first, so a network kind whose name also contains "Chart" still draws
    // as rates. Otherwise "cpuChart" gives a chart, and a kind that neither test knows falls
    // through to a gauge.
    if (kind.startsWith(u"network"_s)) {
        return Layout::network;
    }
    if (kind.contains(u"Chart"_s)) {
        return Layout::chart;
    }
    return Layout::gauge;
}

std::optional<double> MetricTile::value(const QString &kind, const MetricsSnapshot &snapshot)
{
    // Prefixes let a gauge and a chart of the same reading share one branch, as "cpu" and
    // "cpuChart" do; storage and battery have to match exactly. For any other kind the caller gets
    // no value and decides what stands in: a gauge shows none, a chart takes the CPU's.
    if (kind.startsWith(u"cpu"_s)) {
        return snapshot.cpu;
    }
    if (kind.startsWith(u"ram"_s)) {
        return snapshot.memory;
    }
    if (kind == u"storage"_s) {
        return snapshot.disk;
    }
    if (kind == u"battery"_s) {
        return snapshot.battery;
    }
    return std::nullopt;
}

ThemeColor MetricTile::gaugeColor(const QString &kind, const ThemeColor &accent)
{
    return kind.startsWith(u"ram"_s) ? ThemeColor::hue(ThemeColor::Hue::orange) : accent;
}

QString MetricTile::rateText(double bytesPerSecond)
{
    return ByteCount::text(bytesPerSecond, ByteCount::Base::binary) + u"/s"_s;
}

void MetricTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    switch (layout(m_widget.kind)) {
    case Layout::gauge:
        // An absent value is handed to the ring as it is, not turned into zero, so the ring can
        // tell no reading from an empty one.
        GaugeRing(value(m_widget.kind, m_system.snapshot()), gaugeColor(m_widget.kind, m_accent),
                  m_definition.symbol)
            .paint(painter, frame, scheme);
        return;
    case Layout::chart:
        paintChart(painter, frame, scheme);
        return;
    case Layout::network:
        paintNetwork(painter, frame, scheme);
        return;
    }
}

void MetricTile::paintChart(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor ink = ThemeColor::primary().resolve(scheme);
    const MetricsSnapshot &snapshot = m_system.snapshot();
    // A title set on the widget wins over the catalog's name.
    const QString label = (m_widget.title.isEmpty() ? m_definition.name : m_widget.title).toUpper();
    // A chart without a percentage of its own (the system chart) shows the CPU's.
    const QString figure = ChartMath::gaugeLabel(value(m_widget.kind, snapshot).value_or(snapshot.cpu));
    // The percent sign goes with a number only; a missing reading stays a bare dash.
    const QString valueText = figure == u"—"_s ? figure : figure + u'%';

    const double rowHeight = std::max(headerStyle.lineHeight(), chartValueStyle.lineHeight());
    // Centres the header row, gap and chart as one block: with a row 13 high the block is 13 + 3 +
    // 31 = 47, so in a frame 60 high it starts 6.5 below the top.
    const double top = frame.center().y() - (rowHeight + chartSpacing + chartHeight) / 2;
    const QRectF row(frame.left(), top, frame.width(), rowHeight);
    // One unit more than the measured width, but no wider than the frame, so the right-aligned box
    // cannot start left of it. The label then takes its room from this same width.
    const double valueWidth = std::min(chartValueStyle.width(valueText) + 1, frame.width());
    chartValueStyle.drawLine(painter, QRectF(row.right() - valueWidth, top, valueWidth, rowHeight), valueText,
                             ink, Qt::AlignRight);
    drawHeaderLabel(painter, row, valueWidth, label, ink);

    const QList<double> &history
        = m_widget.kind.startsWith(u"ram"_s) ? m_system.ramHistory() : m_system.cpuHistory();
    Sparkline(history, m_accent)
        .paint(painter, QRectF(frame.left(), top + rowHeight + chartSpacing, frame.width(), chartHeight),
               scheme);
}

void MetricTile::paintNetwork(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor ink = ThemeColor::primary().resolve(scheme);
    const MetricsSnapshot &snapshot = m_system.snapshot();
    // Every network kind but the download one carries the second, smaller line.
    const bool upload = m_widget.kind != u"networkDownload"_s;

    const double symbolSide = SymbolCatalog::side(Theme::pointSize(headerStyle.size));
    const double headerHeight = std::max(headerStyle.lineHeight(), symbolSide);
    // This sum has to match the steps by which top moves down below, or the block would stand off
    // centre.
    double height = headerHeight + networkSpacing + downloadStyle.lineHeight();
    if (upload) {
        height += networkSpacing + uploadStyle.lineHeight();
    }
    double top = frame.center().y() - height / 2;

    const QRectF header(frame.left(), top, frame.width(), headerHeight);
    // The symbol's box is as tall as the header row, which is the taller of the text line and the
    // symbol, so neither runs over the row.
    SymbolCatalog::shared().draw(painter, QRectF(header.right() - symbolSide, top, symbolSide, headerHeight),
                                 u"network"_s, m_accent.resolve(scheme));
    drawHeaderLabel(painter, header, symbolSide, u"NETWORK"_s, ink);
    top += headerHeight + networkSpacing;

    downloadStyle.drawLine(painter, QRectF(frame.left(), top, frame.width(), downloadStyle.lineHeight()),
                           u"↓ "_s + rateText(snapshot.download), ink, Qt::AlignLeft);
    top += downloadStyle.lineHeight() + networkSpacing;
    if (upload) {
        uploadStyle.drawLine(painter, QRectF(frame.left(), top, frame.width(), uploadStyle.lineHeight()),
                             u"↑ "_s + rateText(snapshot.upload), ThemeColor::muted().resolve(scheme),
                             Qt::AlignLeft);
    }
}
