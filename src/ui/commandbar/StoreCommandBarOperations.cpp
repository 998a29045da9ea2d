#include "ui/commandbar/StoreCommandBarOperations.h"

#include "store/AppStore.h"
#include "store/InstalledApps.h"

#include <QDesktopServices>
#include <QUrl>

StoreCommandBarOperations::StoreCommandBarOperations(AppStore &store)
    : m_store(store)
{
}

QList<CommandSources::App> StoreCommandBarOperations::apps() const
{
    const QList<InstalledApp> &installed = m_store.installedApps().apps();
    QList<CommandSources::App> apps;
    apps.reserve(installed.size());
    for (const InstalledApp &app : installed) {
        apps.append({ app.path, app.name });
    }
    return apps;
}

bool StoreCommandBarOperations::clipboardEnabled() const
{
    return m_store.config().clipboardEnabled;
}

ClipboardStore &StoreCommandBarOperations::clipboard() const
{
    return m_store.clipboard();
}

void StoreCommandBarOperations::addWidget(const QString &kind)
{
    m_store.add(kind);
}

QString StoreCommandBarOperations::dataFolder() const
{
    return m_store.paths().dataFolder;
}

void StoreCommandBarOperations::openAddress(const QUrl &address)
{
    QDesktopServices::openUrl(address);
}
