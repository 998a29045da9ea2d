#include "ui/tiles/charts/GaugeRing.h"

#include "model/faces/ChartMath.h"
#include "ui/theme/IdlePaint.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr double lineWidth = 4;
constexpr double trackOpacity = 0.16;
constexpr double centreSpacing = 2;
const TextStyle symbolStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard };
const TextStyle labelStyle { Theme::TextSize::body, Theme::TextWeight::bold, Theme::TextFace::numeric };

} // namespace

GaugeRing::GaugeRing(std::optional<double> value, ThemeColor color, QString symbol)
    : m_value(value)
    , m_color(std::move(color))
    , m_symbol(std::move(symbol))
{
}

void GaugeRing::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    // The circle fills the ring's square; its stroke is centred on it, half of it outside.
    QRectF box(0, 0, side, side);
    box.moveCenter(frame.center());
    const QColor color = m_color.resolve(scheme);

    // The translucent track is the same at every reading: kept, with a point of room for its
    // antialiasing.
    const QColor trackColor = m_color.withAlpha(trackOpacity).resolve(scheme);
    const double outside = lineWidth / 2 + 1;
    const QRectF trackArea = box.adjusted(-outside, -outside, outside, outside);
    IdlePaint::kept(painter, trackArea, u"halvorn.gaugeTrack/"_s + trackColor.name(QColor::HexArgb),
                    [&](QPainter &track) {
                        track.setBrush(Qt::NoBrush);
                        track.setPen(QPen(trackColor, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                        track.drawEllipse(box.translated(-trackArea.topLeft()));
                    });

    const double fraction = ChartMath::gaugeFraction(m_value);
    if (fraction > 0) {
        // Exactly the share of the circle: drawArc would round it to a sixteenth of a degree.
        // Qt counts angles anticlockwise from three o'clock.
        QPainterPath arc;
        arc.arcMoveTo(box, 90);
        arc.arcTo(box, 90, -360 * fraction);
        painter.strokePath(arc, QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }

    const double symbolSide = SymbolCatalog::side(Theme::pointSize(symbolStyle.size));
    const double labelHeight = labelStyle.lineHeight();
    const double top = box.center().y() - (symbolSide + centreSpacing + labelHeight) / 2;
    const QString label = ChartMath::gaugeLabel(m_value);
    const QColor ink = ThemeColor::primary().resolve(scheme);
    // The symbol and the figure stay while the arc moves by a degree: kept by what
    // they show, with a point of room, so a redraw lays out no text.
    const QRectF centre(box.left() - 1, top - 1, box.width() + 2,
                        symbolSide + centreSpacing + labelHeight + 2);
    const QString key = u"halvorn.gaugeCentre/"_s + m_symbol + u'/' + color.name(QColor::HexArgb) + u'/'
        + ink.name(QColor::HexArgb) + u'/' + label;
    IdlePaint::kept(painter, centre, key, [&](QPainter &middle) {
        middle.translate(-centre.topLeft());
        SymbolCatalog::shared().draw(
            middle, QRectF(box.center().x() - symbolSide / 2, top, symbolSide, symbolSide), m_symbol, color);
        labelStyle.drawLine(middle,
                            QRectF(box.left(), top + symbolSide + centreSpacing, box.width(), labelHeight),
                            label, ink);
    });
}
