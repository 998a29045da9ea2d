#include "ui/theme/IdlePaint.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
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

} // namespace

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
