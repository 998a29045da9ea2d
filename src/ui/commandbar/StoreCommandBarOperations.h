#pragma once

#include "services/commandbar/CommandBarOperations.h"
#include "store/InstalledApp.h"

class AppStore;

// The command bar's operations carried out by the store, and web addresses opened by the
// desktop's handler for them.
class StoreCommandBarOperations : public CommandBarOperations
{
public:
    explicit StoreCommandBarOperations(AppStore &store);

    QList<CommandSources::App> apps() const override;
    bool clipboardEnabled() const override;
    ClipboardStore &clipboard() const override;
    void addWidget(const QString &kind) override;
    QString dataFolder() const override;
    bool openAddress(const QUrl &address) override;

private:
    AppStore &m_store;
    mutable QList<InstalledApp> m_installed;
    mutable QList<CommandSources::App> m_apps;
};
