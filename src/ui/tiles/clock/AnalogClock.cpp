#include "ui/tiles/clock/AnalogClock.h"

#include "model/faces/AnalogDial.h"
#include "ui/theme/IdlePaint.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/LocalTime.h"

#include <QPainter>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The outline's stroke reaches half a point beyond the dial; the kept face has a point of room on
// every side.
constexpr double faceMargin = 1;
constexpr double centreRadius = 1.8;

} // namespace

AnalogClock::AnalogClock(QDateTime date, bool dark, bool minimal, std::optional<QTimeZone> zone)
    : m_date(std::move(date))
    , m_dark(dark)
    , m_minimal(minimal)
    , m_zone(std::move(zone))
{
}

void AnalogClock::paintFace(QPainter &painter, const QSizeF &size, ColorScheme scheme) const
{
    const QColor ink = m_dark ? Qt::white : Qt::black;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_dark ? QColor::fromRgbF(0.12, 0.12, 0.12) : QColor(Qt::white));
    painter.drawEllipse(QRectF(QPointF(0, 0), size));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ThemeColor::hue(ThemeColor::Hue::gray).withAlpha(0.4).resolve(scheme), 1));
    painter.drawEllipse(QRectF(QPointF(0, 0), size));

    for (const AnalogDial::Mark &mark : AnalogDial::marks(size, m_minimal)) {
        painter.setPen(QPen(ink, mark.hour ? 1 : 0.4, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(mark.line);
    }
}

void AnalogClock::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QSizeF size = frame.size();
    const QColor ink = m_dark ? Qt::white : Qt::black;
    const QColor red = ThemeColor::hue(ThemeColor::Hue::red).resolve(scheme);
    // This computer's time with the offset kept for the minute: converting it on every tick
    // would read the system's zone each second.
    const QTime time = m_zone ? m_date.toTimeZone(*m_zone).time() : LocalTime::timeOfDay(m_date);

    // One key per look, made once: formatting it on every tick would cost more than the copy.
    static const std::array<QString, 8> keys = [] {
        std::array<QString, 8> made;
        for (std::size_t look = 0; look < made.size(); ++look) {
            made[look] = QStringLiteral("halvorn.analogFace/%1%2%3")
                             .arg(look >> 2)
                             .arg((look >> 1) & 1)
                             .arg(look & 1);
        }
        return made;
    }();
    const QString &key = keys[(std::size_t(scheme == ColorScheme::dark) << 2) | (std::size_t(m_dark) << 1)
                              | std::size_t(m_minimal)];
    IdlePaint::kept(painter, frame.adjusted(-faceMargin, -faceMargin, faceMargin, faceMargin), key,
                    [&](QPainter &face) {
                        face.translate(faceMargin, faceMargin);
                        paintFace(face, size, scheme);
                    });

    painter.save();
    painter.translate(frame.topLeft());
    const AnalogDial::Hands hands = AnalogDial::hands(size, time);
    IdlePaint::roundLine(painter, hands.hour, QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    IdlePaint::roundLine(painter, hands.minute, QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    IdlePaint::roundLine(painter, hands.second, QPen(red, 0.7, Qt::SolidLine, Qt::RoundCap));

    // The centre dot is the same every second; filling a curve costs a tick more than the copy.
    const QPointF centre(size.width() / 2, size.height() / 2);
    const QRectF dot(centre - QPointF(centreRadius, centreRadius),
                     QSizeF(2 * centreRadius, 2 * centreRadius));
    const QRectF dotArea = dot.adjusted(-faceMargin, -faceMargin, faceMargin, faceMargin);
    static const std::array<QString, 2> centreKeys
        = { u"halvorn.analogCentre/light"_s, u"halvorn.analogCentre/dark"_s };
    IdlePaint::kept(painter, dotArea, centreKeys[std::size_t(scheme == ColorScheme::dark)],
                    [&](QPainter &middle) {
                        middle.setPen(Qt::NoPen);
                        middle.setBrush(red);
                        middle.drawEllipse(dot.translated(-dotArea.topLeft()));
                    });
    painter.restore();
}
