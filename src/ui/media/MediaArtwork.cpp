/*
 * Turns artwork bytes into a picture and draws it, or a tinted note, inside the caller's frame.
 * paint() asks image() on each draw, and image() decodes only when the bytes differ from the last
 * ones it kept. That memory is shared by all callers and has no lock, so calls belong on one
 * thread.
 */
#include "ui/media/MediaArtwork.h"

#include "platform/painting/ContinuousCorners.h"
#include "services/media/PlaybackSnapshot.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr double cornerRadius = 4;

} // namespace

namespace MediaArtwork {

QImage image(const std::optional<QByteArray> &artwork)
{
    static QByteArray lastBytes;
    static QImage lastImage;
    if (!artwork || artwork->isEmpty()) {
        return {};
    }
    // Bytes that fail to decode are remembered too, with their null picture, so they are not tried
    // again on each draw.
    if (*artwork != lastBytes) {
        lastBytes = *artwork;
        lastImage = QImage::fromData(lastBytes);
    }
    return lastImage;
}

void paint(QPainter &painter, const QRectF &frame, const PlaybackSnapshot &snapshot, ColorScheme scheme)
{
    if (frame.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage picture = image(snapshot.artwork);
    if (!picture.isNull()) {
        // A 320 by 180 picture in a 46 by 46 frame becomes 46 by 25.875. The rounding then follows
        // this smaller rectangle, not the frame.
        const QSizeF size = QSizeF(picture.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(frame.center());
        const QPainterPath clip = ContinuousCorners::roundedRect(target, cornerRadius);
        // Intersecting keeps a clip the caller has already set, such as a circle.
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    } else {
        const ThemeColor pink = ThemeColor::hue(ThemeColor::Hue::pink);
        const QPainterPath shape = ContinuousCorners::roundedRect(frame, cornerRadius);
        painter.setClipPath(shape, Qt::IntersectClip);
        painter.fillPath(shape, pink.withAlpha(0.13).resolve(scheme));
        const double side = SymbolCatalog::side(Theme::pointSize(Theme::NamedStyle::title2));
        QRectF box(0, 0, side, side);
        box.moveCenter(frame.center());
        SymbolCatalog::shared().draw(painter, box, u"music.note"_s, pink.resolve(scheme));
    }
    painter.restore();
}

} // namespace MediaArtwork
