#include "store/AppearanceAssets.h"

#include "model/common/DomainError.h"
#include "model/common/FileFailure.h"
#include "services/icons/AppIconService.h"
#include "services/icons/AppIdentity.h"
#include "services/icons/AssetStore.h"
#include "services/icons/CustomAppIconCache.h"
#include "services/icons/DockBackgroundCache.h"
#include "services/icons/NativeIconCache.h"
#include "store/StoreLog.h"

#include <QSet>

namespace {

// The picture store passes file-system failures up as they are; the callers show one sentence
// for every refusal.
Asset addPicture(AssetStore &assets, const QByteArray &bytes, const QString &filename,
                 AssetStore::Check check = AssetStore::Check::decode)
{
    try {
        return assets.add(bytes, filename, check);
    } catch (const IoError &failure) {
        throw DomainError(QStringLiteral("That picture could not be stored: ") + FileFailure::reason(failure)
                          + u'.');
    }
}

// Default desktop options have none.
bool hasCustomIcons(const DockConfiguration &configuration)
{
    return configuration.desktop && !configuration.desktop->customAppIcons.isEmpty();
}

// The system's icon drawn at twice the side, as custom icons are.
QImage systemIcon(const QIcon &icon, int side)
{
    return icon.pixmap(QSize(side, side), 2.0).toImage();
}

} // namespace

AppearanceAssets::AppearanceAssets(AssetStore &assets, bool archives)
    : m_assets(assets)
    , m_archives(archives)
{
}

DesktopOptions AppearanceAssets::withCustomIcon(DesktopOptions options, const QByteArray &bytes,
                                                const QString &filename, const QString &identity, bool proven)
{
    if (identity.isEmpty()) {
        throw DomainError(QStringLiteral("That item can't have its icon changed."));
    }
    if (proven) {
        options.customAppIcons.insert(identity,
                                      addPicture(m_assets, bytes, filename, AssetStore::Check::header).id);
        return options;
    }
    // Proves the picture can become an icon; the icons drawn are shaped by the icon cache.
    AppIconService::shape(bytes, provingSide);
    options.customAppIcons.insert(identity, addPicture(m_assets, bytes, filename).id);
    return options;
}

std::optional<DesktopOptions> AppearanceAssets::withoutCustomIcon(DesktopOptions options,
                                                                  const QString &identity) const
{
    if (options.customAppIcons.remove(identity) == 0) {
        return std::nullopt;
    }
    return options;
}

DesktopOptions AppearanceAssets::withBackground(DesktopOptions options, const QByteArray &bytes,
                                                const QString &filename)
{
    // Its header alone: a large picture takes a second to decode, which its chooser spent off
    // the main thread; the backgrounds drawn come from the background cache.
    options.backgroundImage = addPicture(m_assets, bytes, filename, AssetStore::Check::header).id;
    return options;
}

std::optional<DesktopOptions> AppearanceAssets::withoutBackground(DesktopOptions options) const
{
    if (options.backgroundImage.isEmpty()) {
        return std::nullopt;
    }
    options.backgroundImage.clear();
    return options;
}

void AppearanceAssets::iconsChanged(const DesktopOptions &options)
{
    CustomAppIconCache::shared().removeAll();
    collectUnused(options);
}

void AppearanceAssets::backgroundChanged(const DesktopOptions &options)
{
    DockBackgroundCache::shared().removeAll();
    collectUnused(options);
}

void AppearanceAssets::collectUnused(const DesktopOptions &options)
{
    if (!m_archives) {
        return;
    }
    QSet<QString> referenced;
    for (const QString &id : options.customAppIcons) {
        referenced.insert(id);
    }
    referenced.insert(options.backgroundImage);
    try {
        m_assets.collect(referenced);
    } catch (const std::exception &failure) {
        // An index that needs repair, or a failed move: nothing was deleted, and the next
        // change tries again.
        qCWarning(lcStore) << "Unused pictures could not be archived:" << failure.what();
    }
}

QImage AppearanceAssets::appIcon(const DockConfiguration &configuration, const QString &path, int side) const
{
    // Without custom icons the path is not even looked up: every redraw asks.
    if (hasCustomIcons(configuration) && !path.isEmpty()) {
        CustomAppIconCache &cache = CustomAppIconCache::shared();
        if (const auto custom = cache.icon(cache.identity(path), configuration, m_assets, side)) {
            return *custom;
        }
    }
    return systemIcon(NativeIconCache::shared().iconForFile(path), side);
}

QImage AppearanceAssets::appIcon(const DockConfiguration &configuration, const RunningApp &app,
                                 int side) const
{
    if (hasCustomIcons(configuration)) {
        if (const auto custom
            = CustomAppIconCache::shared().icon(AppIdentity::of(app), configuration, m_assets, side)) {
            return *custom;
        }
    }
    return systemIcon(NativeIconCache::shared().icon(app), side);
}
