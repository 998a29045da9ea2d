/*
 * Fills the tile with the store's photo, or shows a basic tile when there is none. The choice is
 * made once at construction, so a photo that loads later needs a new tile.
 */
#include "ui/tiles/simple/PhotoTile.h"

#include "store/AppStore.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

PhotoTile::PhotoTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
{
    const std::optional<QImage> &photo = context.store->photo();
    // The optional can hold a null image, which is treated like no photo at all.
    if (photo && !photo->isNull()) {
        m_photo = *photo;
        return;
    }
    m_fallback = std::make_unique<BasicTile>(u"Photos"_s, u"photo"_s, BasicTile::accent(*context.store));
}

PhotoTile::~PhotoTile() = default;

void PhotoTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    if (m_fallback) {
        m_fallback->paint(painter, frame, scheme);
        return;
    }
    // Scaled to cover the frame with its proportions kept; the tile's clip cuts what reaches past it.
    const QSizeF size = m_photo.deviceIndependentSize();
    // Also keeps the divisions below from dividing by zero.
    if (frame.isEmpty() || size.isEmpty()) {
        return;
    }
    // The larger ratio covers both directions: a 400 by 300 photo in a 100 by 100 frame scales by
    // 1/3 to about 133 by 100, while the smaller, 1/4, would leave gaps above and below.
    const double scale = std::max(frame.width() / size.width(), frame.height() / size.height());
    QRectF target(0, 0, size.width() * scale, size.height() * scale);
    target.moveCenter(frame.center());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_photo);
    painter.restore();
}
