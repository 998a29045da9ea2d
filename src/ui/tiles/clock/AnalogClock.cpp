#include "ui/tiles/clock/AnalogClock.h"

#include "model/AnalogDial.h"
#include "ui/theme/ThemeColor.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>
#include <cmath>

namespace {

// The outline's stroke reaches half a point beyond the dial; the cached face keeps a point of
// room on every side.
constexpr double faceMargin = 1;

bool isWhole(double value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

} // namespace

AnalogClock::AnalogClock(QDateTime date, bool dark, bool minimal, QTimeZone zone)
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

bool AnalogClock::paintCachedFace(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        return false;
    }
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m11() != transform.m22()) {
        return false;
    }
    // The face is drawn at the device's own pixels: its corner and size must fall on them.
    const double scale = transform.m11();
    const QRectF area = frame.adjusted(-faceMargin, -faceMargin, faceMargin, faceMargin);
    const QPointF corner = transform.map(area.topLeft());
    const QSizeF pixels = area.size() * scale;
    if (!isWhole(corner.x()) || !isWhole(corner.y()) || !isWhole(pixels.width())
        || !isWhole(pixels.height())) {
        return false;
    }

    const QString key = QStringLiteral("halvorn.analogFace/%1x%2@%3/%4%5%6")
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(scale)
                            .arg(int(scheme))
                            .arg(int(m_dark))
                            .arg(int(m_minimal));
    QPixmap face;
    if (!QPixmapCache::find(key, &face)) {
        face = QPixmap(pixels.toSize());
        face.setDevicePixelRatio(scale);
        face.fill(Qt::transparent);
        QPainter facePainter(&face);
        facePainter.setRenderHints(painter.renderHints());
        facePainter.translate(faceMargin, faceMargin);
        paintFace(facePainter, frame.size(), scheme);
        facePainter.end();
        QPixmapCache::insert(key, face);
    }
    painter.drawPixmap(area.topLeft(), face);
    return true;
}

void AnalogClock::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QSizeF size = frame.size();
    const QColor ink = m_dark ? Qt::white : Qt::black;
    const QColor red = ThemeColor::hue(ThemeColor::Hue::red).resolve(scheme);
    const QTime time = m_date.toTimeZone(m_zone).time();

    if (!paintCachedFace(painter, frame, scheme)) {
        painter.save();
        painter.translate(frame.topLeft());
        paintFace(painter, size, scheme);
        painter.restore();
    }

    painter.save();
    painter.translate(frame.topLeft());
    const AnalogDial::Hands hands = AnalogDial::hands(size, time);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.drawLine(hands.hour);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(hands.minute);
    painter.setPen(QPen(red, 0.7, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(hands.second);

    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    const QPointF centre(size.width() / 2, size.height() / 2);
    painter.drawEllipse(QRectF(centre - QPointF(1.8, 1.8), QSizeF(3.6, 3.6)));
    painter.restore();
}
