#include "dock/DockBackgroundCache.h"
#include "dock/DockBackgroundService.h"
#include "icons/AppIconService.h"
#include "icons/AssetStore.h"
#include "icons/CustomAppIconCache.h"
#include "model/AtomicFile.h"
#include "model/DomainError.h"
#include "store/AppStore.h"

namespace {

// The picture store passes file-system failures up as they are; the callers of the store show
// one sentence for every refusal.
Asset addPicture(AssetStore &assets, const QByteArray &bytes, const QString &filename)
{
    try {
        return assets.add(bytes, filename);
    } catch (const IoError &failure) {
        throw DomainError(failure.message());
    }
}

} // namespace

void AppStore::setCustomIcon(const QByteArray &bytes, const QString &filename, const QString &identity)
{
    if (identity.isEmpty()) {
        throw DomainError(QStringLiteral("That item can't have its icon changed."));
    }
    // Proves the picture can become an icon; the icons drawn are shaped by the icon cache.
    AppIconService::shape(bytes, 512);
    const Asset asset = addPicture(*m_assets, bytes, filename);

    DockConfiguration configuration = m_config;
    DesktopOptions options = configuration.desktopOptions();
    options.customAppIcons.insert(identity, asset.id);
    configuration.setDesktopOptions(options);
    setConfig(std::move(configuration));
    CustomAppIconCache::shared().removeAll();
    collectUnusedAssets();
}

void AppStore::resetCustomIcon(const QString &identity)
{
    DockConfiguration configuration = m_config;
    DesktopOptions options = configuration.desktopOptions();
    const bool removed = options.customAppIcons.remove(identity) > 0;
    configuration.setDesktopOptions(options);
    setConfig(std::move(configuration));
    if (removed) {
        CustomAppIconCache::shared().removeAll();
        collectUnusedAssets();
    }
}

void AppStore::setBackgroundImage(const QByteArray &bytes, const QString &filename)
{
    // Proves the picture can be drawn; the backgrounds drawn come from the background cache.
    DockBackgroundService::render(bytes, 0);
    const Asset asset = addPicture(*m_assets, bytes, filename);

    DockConfiguration configuration = m_config;
    DesktopOptions options = configuration.desktopOptions();
    options.backgroundImage = asset.id;
    configuration.setDesktopOptions(options);
    setConfig(std::move(configuration));
    DockBackgroundCache::shared().removeAll();
    collectUnusedAssets();
}

void AppStore::clearBackgroundImage()
{
    DesktopOptions options = m_config.desktopOptions();
    if (options.backgroundImage.isEmpty()) {
        return;
    }
    options.backgroundImage.clear();
    DockConfiguration configuration = m_config;
    configuration.setDesktopOptions(options);
    setConfig(std::move(configuration));
    DockBackgroundCache::shared().removeAll();
    collectUnusedAssets();
}

void AppStore::collectUnusedAssets()
{
    // A test's or a preview's store sees another configuration than the one that uses the
    // pictures in the data folder: archiving from it would take pictures the user still has.
    if (!m_environment.primary) {
        return;
    }
    const DesktopOptions options = m_config.desktopOptions();
    QSet<QString> referenced;
    for (const QString &id : options.customAppIcons) {
        referenced.insert(id);
    }
    referenced.insert(options.backgroundImage);
    try {
        m_assets->collect(referenced);
    } catch (const std::exception &) {
        // An index that needs repair, or a failed move: nothing was deleted, and the next
        // change tries again.
    }
}
