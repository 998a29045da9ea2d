/*
 * Paints the CPU temperature in one of two layouts, fixed when the tile is made: a thermometer
 * over the figure, or a header line over a sparkline of the history. Both read the sensor afresh
 * on each paint and keep no copy, so forwarding the sensor's changed signal is all it takes to
 * stay current. Each layout first adds up its total height and then places its parts downwards
 * from a top edge that centres the whole block in the frame.
 */
#include "ui/system/TemperatureTile.h"

#include "model/common/LocaleFreeNumber.h"
#include "services/system/SystemTemperature.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/charts/Sparkline.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double temperatureSpacing = 4;
constexpr double temperatureHeaderSpacing = 8;
const TextStyle figureStyle { Theme::TextSize::title, Theme::TextWeight::bold, Theme::TextFace::numeric };
const TextStyle unavailableStyle { Theme::TextSize::micro, Theme::TextWeight::regular,
                                   Theme::TextFace::standard };
const TextStyle chartLabelStyle { Theme::TextSize::micro, Theme::TextWeight::bold,
                                  Theme::TextFace::standard };
const TextStyle chartFigureStyle { Theme::TextSize::micro, Theme::TextWeight::bold,
                                   Theme::TextFace::numeric };

ThemeColor thermometerColor()
{
    return ThemeColor::hue(ThemeColor::Hue::orange);
}

} // namespace

TemperatureTile::TemperatureTile(SystemTemperature &sensor, bool chart, QObject *parent)
    : TileView(parent)
    , m_sensor(sensor)
    , m_chart(chart)
{
    // One signal is passed straight on as the other; whoever hosts the tile repaints on it.
    connect(&sensor, &SystemTemperature::changed, this, &TileView::changed);
}

QString TemperatureTile::valueText(std::optional<double> celsius)
{
    // A reading that is infinite or not a number gets the dash too, so it is never formatted as a
    // figure.
    if (!celsius || !std::isfinite(*celsius)) {
        return u"—"_s;
    }
    return formatFixedDecimals(*celsius, 0) + u"°C"_s;
}

void TemperatureTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor ink = ThemeColor::primary().resolve(scheme);
    const QString figure = valueText(m_sensor.celsius());

    if (m_chart) {
        const double rowHeight = std::max(chartLabelStyle.lineHeight(), chartFigureStyle.lineHeight());
        // In a frame 100 high with a row of 12, the block is 12 + 4 + 29 = 45 high and starts at
        // 50 - 22.5 = 27.5. The sparkline then runs from 43.5 to 72.5.
        const double top = frame.center().y() - (rowHeight + temperatureSpacing + chartHeight) / 2;
        // The figure is given its room first and the label takes the rest. In a frame 80 wide, a
        // figure of 30 takes 31 and leaves 80 - 31 - 8 = 41; in a very narrow frame the label's
        // width stops at 0 and does not turn negative.
        const double figureWidth = std::min(chartFigureStyle.width(figure) + 1, frame.width());
        chartFigureStyle.drawLine(painter, QRectF(frame.right() - figureWidth, top, figureWidth, rowHeight),
                                  figure, ink, Qt::AlignRight);
        chartLabelStyle.drawLine(painter,
                                 QRectF(frame.left(), top,
                                        std::max(frame.width() - figureWidth - temperatureHeaderSpacing, 0.0),
                                        rowHeight),
                                 u"CPU TEMP"_s, ink, Qt::AlignLeft);
        Sparkline(m_sensor.history(), thermometerColor())
            .paint(painter,
                   QRectF(frame.left(), top + rowHeight + temperatureSpacing, frame.width(), chartHeight),
                   scheme);
        return;
    }

    // The thermometer takes the height of its glyph's ink: the spacing below it counts from there.
    const QString thermometer = u"thermometer.medium"_s;
    const double symbolSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::heading));
    const QRectF glyph = SymbolCatalog::shared().inkRect(thermometer, symbolSide);
    const bool unavailable = !m_sensor.celsius();
    double height = glyph.height() + temperatureSpacing + figureStyle.lineHeight();
    // The extra line has to be counted before the top is worked out, or the block would sit too
    // low when there is no reading.
    if (unavailable) {
        height += temperatureSpacing + unavailableStyle.lineHeight();
    }
    double top = frame.center().y() - height / 2;
    // Moving the box up by the ink's own top offset puts the ink, not the box, at `top`. The step
    // below then adds only the ink's height.
    SymbolCatalog::shared().draw(
        painter, QRectF(frame.center().x() - symbolSide / 2, top - glyph.top(), symbolSide, symbolSide),
        thermometer, thermometerColor().resolve(scheme));
    top += glyph.height() + temperatureSpacing;
    figureStyle.drawLine(painter, QRectF(frame.left(), top, frame.width(), figureStyle.lineHeight()), figure,
                         ink);
    if (unavailable) {
        top += figureStyle.lineHeight() + temperatureSpacing;
        unavailableStyle.drawLine(painter,
                                  QRectF(frame.left(), top, frame.width(), unavailableStyle.lineHeight()),
                                  u"Unavailable"_s, ThemeColor::muted().resolve(scheme));
    }
}
