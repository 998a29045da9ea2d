#include "services/icons/DockBackgroundCache.h"

#include "services/ServicesLog.h"
#include "services/icons/AssetStore.h"
#include "services/icons/DockBackgroundService.h"

#include <exception>

DockBackgroundCache::DockBackgroundCache()
    : m_images(imageLimit)
{
}

DockBackgroundCache &DockBackgroundCache::shared()
{
    static DockBackgroundCache cache;
    return cache;
}

std::optional<QImage> DockBackgroundCache::image(const QString &pictureId, double blur, AssetStore &assets)
{
    if (pictureId.isEmpty()) {
        return std::nullopt;
    }
    const QString key = pictureId + u'@' + QString::number(blur, 'g', 17);
    if (const QImage *cached = m_images.object(key)) {
        return *cached;
    }
    if (m_failed.contains(key)) {
        return std::nullopt;
    }
    QImage rendered;
    try {
        rendered = DockBackgroundService::image(assets.data(pictureId), blur);
    } catch (const std::exception &failure) {
        qCWarning(lcIcons) << "The dock background could not be drawn:" << failure.what();
        m_failed.insert(key);
        return std::nullopt;
    }
    m_images.insert(key, new QImage(rendered));
    return rendered;
}

void DockBackgroundCache::removeAll()
{
    m_images.clear();
    m_failed.clear();
}
