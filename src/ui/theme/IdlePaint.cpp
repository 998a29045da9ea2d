#include "ui/theme/IdlePaint.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <list>
#include <optional>
#include <utility>

namespace IdlePaint {

namespace {

// A corner this close below a whole pixel counts as on it.
constexpr double pixelSlack = 1e-6;
constexpr int largestPicture = 4096;

// The painter's device transform when it only moves and scales alike in both directions.
std::optional<QTransform> plainTransform(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || !(transform.m11() > 0)
        || transform.m11() != transform.m22()) {
        return std::nullopt;
    }
    return transform;
}

// What a kept picture was made for. Compared as values, not formatted as text, which would cost
// a tick more than the copy it finds.
struct IdlePictureKey
{
    QString key;
    QSizeF area;
    double scale = 0;
    // The place within a pixel, in thousandths.
    QPoint phase;
    int hints = 0;

    bool operator==(const IdlePictureKey &) const = default;
};

// The pictures, kept for the program's life up to a budget, the least recently used let go
// first. Not Qt's pixmap cache: a timer of its own lets go of the pictures nobody else holds after
// half a minute idle, so an idle dock would draw them again through the thread pool, and wakes
// the program to do so.
class IdlePictures
{
public:
    static constexpr qsizetype budget = 8 * 1024 * 1024;

    const QImage *find(const IdlePictureKey &key)
    {
        // From the most recently used: what a tick draws was drawn a second ago, and is found
        // without reading through every other picture kept.
        const auto found = std::find_if(m_pictures.rbegin(), m_pictures.rend(),
                                        [&](const auto &entry) { return entry.first == key; });
        if (found == m_pictures.rend()) {
            return nullptr;
        }
        m_pictures.splice(m_pictures.end(), m_pictures, std::next(found).base());
        return &m_pictures.back().second;
    }

    const QImage &insert(IdlePictureKey key, QImage picture)
    {
        m_bytes += picture.sizeInBytes();
        m_pictures.emplace_back(std::move(key), std::move(picture));
        while (m_bytes > budget && m_pictures.size() > 1) {
            m_bytes -= m_pictures.front().second.sizeInBytes();
            m_pictures.pop_front();
        }
        return m_pictures.back().second;
    }

private:
    std::list<std::pair<IdlePictureKey, QImage>> m_pictures;
    qsizetype m_bytes = 0;
};

IdlePictures &idlePictures()
{
    static IdlePictures pictures;
    return pictures;
}

void drawInPlace(QPainter &painter, const QRectF &area, const Drawing &drawing)
{
    painter.save();
    painter.translate(area.topLeft());
    drawing(painter);
    painter.restore();
}

// What of a pixel a band `halfWidth` either side of a line covers, the pixel's centre `distance`
// from the line: the overlap of the two across the band.
double bandCover(double distance, double halfWidth)
{
    return std::clamp(std::min(distance + 0.5, halfWidth) - std::max(distance - 0.5, -halfWidth), 0.0, 1.0);
}

// Each channel of a premultiplied colour times `alpha` / 255.
QRgb scaled(QRgb colour, uint alpha)
{
    const auto times = [alpha](uint channel) { return (channel * alpha + 127) / 255; };
    return qRgba(int(times(uint(qRed(colour)))), int(times(uint(qGreen(colour)))),
                 int(times(uint(qBlue(colour)))), int(times(uint(qAlpha(colour)))));
}

// The pixels of the device the painter writes, when they are a 32-bit picture of its own.
QImage *pictureOf(const QPainter &painter)
{
    QPaintEngine *const engine = painter.paintEngine();
    QPaintDevice *const device = engine && engine->type() == QPaintEngine::Raster ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) {
        return nullptr;
    }
    // A picture shared with a copy would be copied by the first write to it, away from the engine.
    auto *const picture = static_cast<QImage *>(device);
    return picture->isDetached()
            && (picture->format() == QImage::Format_ARGB32_Premultiplied
                || picture->format() == QImage::Format_RGB32)
        ? picture
        : nullptr;
}

} // namespace

void roundLine(QPainter &painter, const QLineF &line, const QPen &pen)
{
    const auto stroked = [&] {
        painter.save();
        painter.setPen(pen);
        painter.drawLine(line);
        painter.restore();
    };
    QImage *const picture = pictureOf(painter);
    const std::optional<QTransform> transform = plainTransform(painter);
    if (!picture || !transform || pen.style() != Qt::SolidLine || pen.capStyle() != Qt::RoundCap
        || pen.brush().style() != Qt::SolidPattern || pen.isCosmetic() || !(pen.widthF() > 0)
        || !painter.testRenderHint(QPainter::Antialiasing) || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        stroked();
        return;
    }
    const QPointF from = transform->map(line.p1());
    const QPointF to = transform->map(line.p2());
    const double halfWidth = pen.widthF() * transform->m11() / 2;
    const QRectF extent = QRectF(QPointF(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                                 QPointF(std::max(from.x(), to.x()), std::max(from.y(), to.y())))
                              .adjusted(-halfWidth - 1, -halfWidth - 1, halfWidth + 1, halfWidth + 1);
    const bool finite = std::isfinite(extent.left()) && std::isfinite(extent.top())
        && std::isfinite(extent.right()) && std::isfinite(extent.bottom());
    if (!finite || !QRectF(picture->rect()).contains(extent)) {
        stroked();
        return;
    }
    const QRect reach = extent.toAlignedRect();
    // Pixels the painter may not write (outside its clip, or the part of a window being drawn)
    // are left to its stroke, which knows them.
    QRegion allowed(picture->rect());
    if (const QRegion system = painter.paintEngine()->systemClip(); !system.isEmpty()) {
        allowed &= system;
    }
    if (painter.hasClipping()) {
        allowed &= painter.deviceTransform().map(painter.clipRegion());
    }
    if (!QRegion(reach).subtracted(allowed).isEmpty()) {
        stroked();
        return;
    }

    const QPointF along = to - from;
    const double length = QPointF::dotProduct(along, along);
    // As the stroke, which draws no caps on a line without length.
    if (!(length > 0)) {
        return;
    }
    const QRgb colour = qPremultiply(pen.color().rgba());
    // Pixels whose centre lies this far from the line or farther are not touched by it.
    const double outer = halfWidth + 0.5;
    // Every such pixel lies within that distance of the whole line through both ends, which
    // crosses each row of pixels in one stretch: only that stretch (a pixel wider on each side)
    // needs a look, not the whole width of a slanted line's box.
    const double span = std::sqrt(length);
    const QPointF normal(-along.y() / span, along.x() / span);
    for (int y = reach.top(); y <= reach.bottom(); ++y) {
        auto *const row = reinterpret_cast<QRgb *>(picture->scanLine(y));
        int first = reach.left();
        int last = reach.right();
        if (std::abs(normal.x()) > 1e-6) {
            // normal · (centre - from) runs from -outer to outer across the stretch.
            const double across = normal.y() * (y + 0.5 - from.y());
            const double one = (-outer - across) / normal.x() + from.x() - 0.5;
            const double other = (outer - across) / normal.x() + from.x() - 0.5;
            const double left = std::floor(std::min(one, other)) - 1;
            const double right = std::ceil(std::max(one, other)) + 1;
            first = int(std::clamp(left, double(reach.left()), double(reach.right()) + 1));
            last = int(std::clamp(right, double(reach.left()) - 1, double(reach.right())));
        }
        for (int x = first; x <= last; ++x) {
            // The distance from the pixel's centre to the nearest point of the line, ends
            // included: the caps are the round ends of that distance.
            const QPointF centre(x + 0.5, y + 0.5);
            const double t = std::clamp(QPointF::dotProduct(centre - from, along) / length, 0.0, 1.0);
            const QPointF offset = centre - (from + t * along);
            const double squared = QPointF::dotProduct(offset, offset);
            if (squared >= outer * outer) {
                continue;
            }
            const double cover = bandCover(std::sqrt(squared), halfWidth);
            const QRgb source = scaled(colour, uint(std::lround(cover * 255)));
            row[x] = source + scaled(row[x], 255 - uint(qAlpha(source)));
        }
    }
}

void kept(QPainter &painter, const QRectF &area, const QString &key, const Drawing &drawing)
{
    // Only the raster engine gains from a copy; other devices (a PDF, a recording) keep the
    // drawing itself.
    const QCoreApplication *application = QCoreApplication::instance();
    const QPaintEngine *engine = painter.paintEngine();
    const std::optional<QTransform> transform = plainTransform(painter);
    if (!application || QThread::currentThread() != application->thread() || !transform || !engine
        || engine->type() != QPaintEngine::Raster) {
        drawInPlace(painter, area, drawing);
        return;
    }
    const double scale = transform->m11();
    const QPointF corner = transform->map(area.topLeft());
    if (!std::isfinite(corner.x()) || !std::isfinite(corner.y())) {
        drawInPlace(painter, area, drawing);
        return;
    }
    const QPointF whole(std::floor(corner.x() + pixelSlack), std::floor(corner.y() + pixelSlack));
    const QPointF phase(std::max(0.0, corner.x() - whole.x()), std::max(0.0, corner.y() - whole.y()));
    const QSizeF extent(std::ceil(phase.x() + area.width() * scale - pixelSlack),
                        std::ceil(phase.y() + area.height() * scale - pixelSlack));
    if (!(extent.width() >= 1 && extent.height() >= 1 && extent.width() <= largestPicture
          && extent.height() <= largestPicture)) {
        drawInPlace(painter, area, drawing);
        return;
    }

    IdlePictureKey cacheKey { key, area.size(), scale,
                              QPoint(qRound(phase.x() * 1000), qRound(phase.y() * 1000)),
                              int(painter.renderHints()) };
    const QImage *picture = idlePictures().find(cacheKey);
    if (!picture) {
        QImage made(extent.toSize(), QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
        QPainter picturePainter(&made);
        picturePainter.setRenderHints(painter.renderHints());
        picturePainter.translate(phase);
        picturePainter.scale(scale, scale);
        drawing(picturePainter);
        picturePainter.end();
        picture = &idlePictures().insert(std::move(cacheKey), std::move(made));
    }
    // Copied in the device's own pixels and without smoothing, which the raster engine does line
    // by line; a resampled copy would go through its span filler like any other fill.
    painter.save();
    painter.setWorldTransform(transform->inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(whole, *picture);
    painter.restore();
}

} // namespace IdlePaint
