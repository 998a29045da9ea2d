#include "dock/NativeIconCache.h"
#include "icons/AppIdentity.h"
#include "icons/CustomAppIconCache.h"
#include "store/AppStore.h"

namespace {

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

QImage AppStore::appIcon(const QString &path, int side) const
{
    // Without custom icons the path is not even looked up: every redraw asks.
    if (hasCustomIcons(m_config) && !path.isEmpty()) {
        CustomAppIconCache &cache = CustomAppIconCache::shared();
        if (const auto custom = cache.icon(cache.identity(path), m_config, *m_assets, side)) {
            return *custom;
        }
    }
    return systemIcon(NativeIconCache::shared().iconForFile(path), side);
}

QImage AppStore::appIcon(const RunningApp &app, int side) const
{
    if (hasCustomIcons(m_config)) {
        if (const auto custom
            = CustomAppIconCache::shared().icon(AppIdentity::of(app), m_config, *m_assets, side)) {
            return *custom;
        }
    }
    return systemIcon(NativeIconCache::shared().icon(app), side);
}
