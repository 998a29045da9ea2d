/*
 * Turns an app's identity into a finished icon by looking up its picture id in the configuration,
 * then a shaped image for that id and size, and shaping one only when there is none. Shaping
 * starts from a picture handed over earlier through keep() if it is large enough, otherwise from
 * the bytes in the asset store. Successful results alone are cached, so a failed icon is tried
 * again on the next call.
 */
#include "services/icons/CustomAppIconCache.h"

#include "model/configuration/DockConfiguration.h"
#include "services/ServicesLog.h"
#include "services/icons/AppIconService.h"
#include "services/icons/AppIdentity.h"
#include "services/icons/AssetStore.h"

#include <algorithm>
#include <exception>

namespace {

// A kept picture as AppIconService::decode() would give it for an icon `pixels` wide.
QImage fitted(const QImage &picture, qint64 pixels)
{
    // The longer side is cut to twice the icon's pixels: for 128 pixels the bound is 256, so 1024
    // × 512 becomes 256 × 128. Smaller pictures are never enlarged.
    const int bound = int(2 * pixels);
    if (std::max(picture.width(), picture.height()) <= bound) {
        return picture;
    }
    return picture.scaled(bound, bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

CustomAppIconCache::CustomAppIconCache()
    : m_images(imageLimit)
    , m_sources(sourceLimit)
{
}

CustomAppIconCache &CustomAppIconCache::shared()
{
    static CustomAppIconCache cache;
    return cache;
}

QString CustomAppIconCache::identity(const QString &path)
{
    const auto known = m_identities.constFind(path);
    if (known != m_identities.cend()) {
        return *known;
    }
    const QString identity = AppIdentity::of(path);
    if (m_identities.size() > identityLimit) {
        m_identities.clear();
    }
    m_identities.insert(path, identity);
    return identity;
}

std::optional<QImage> CustomAppIconCache::icon(const QString &identity, const DockConfiguration &config,
                                               AssetStore &assets, int side)
{
    if (identity.isEmpty() || side < 1) {
        return std::nullopt;
    }
    // Default desktop options have no custom icons.
    if (!config.desktop) {
        return std::nullopt;
    }
    const QMap<QString, QString> &icons = config.desktop->customAppIcons;
    const auto picture = icons.constFind(identity);
    if (picture == icons.cend()) {
        return std::nullopt;
    }
    const QString key = *picture + u'@' + QString::number(side);
    if (const QImage *cached = m_images.object(key)) {
        return *cached;
    }
    QImage image;
    try {
        const qint64 pixels = 2 * qint64(side);
        const Source *source = m_sources.object(*picture);
        // A kept picture serves only up to its own fitting: with 256, a side of 128 points needs
        // 256 pixels and uses it, while 129 needs 258 and reads the store.
        const QByteArray png = source && pixels <= source->fitting
            ? AppIconService::shape(fitted(source->picture, pixels), pixels)
            : AppIconService::shape(assets.data(*picture), pixels);
        image = QImage::fromData(png, "PNG");
    } catch (const std::exception &failure) {
        // The app keeps its own icon; tried again on every redraw, so not a warning each time.
        qCDebug(lcIcons) << "A custom app icon could not be drawn:" << failure.what();
        return std::nullopt;
    }
    if (image.isNull()) {
        return std::nullopt;
    }
    // Set before the copy is cached, so later hits carry the ratio too.
    image.setDevicePixelRatio(2);
    m_images.insert(key, new QImage(image));
    return image;
}

void CustomAppIconCache::keep(const QString &pictureId, const QImage &picture, int fitting)
{
    if (!picture.isNull()) {
        // The cache owns the new entry and counts it as one, dropping the least recently used
        // beyond the limit.
        m_sources.insert(pictureId, new Source { picture, fitting });
    }
}

void CustomAppIconCache::removeAll()
{
    m_images.clear();
    m_identities.clear();
}
