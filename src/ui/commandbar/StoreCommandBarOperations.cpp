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
    // Made again only when a scan gave another list (the copy kept holds the old one's data, so
    // no new list can come to share its address): the bar asks at every keystroke.
    if (installed.constData() != m_installed.constData() || installed.size() != m_installed.size()) {
        m_installed = installed;
        m_apps.clear();
        m_apps.reserve(installed.size());
        for (const InstalledApp &app : installed) {
            m_apps.append({ app.path, app.name });
        }
    }
    return m_apps;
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

bool StoreCommandBarOperations::openAddress(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}
