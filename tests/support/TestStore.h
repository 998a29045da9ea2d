#pragma once

#include "store/AppStore.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentialStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// A store in a temporary folder with a manual clock, in-memory credentials and no platform
// reads; loaders are the test's to set before create().
struct TestStore
{
    QTemporaryDir folder;
    ManualClock clock;
    // Never freed: a keychain call can still be running on its own thread once the store has
    // gone, as it can in the program, and the credential store must outlive it.
    MemoryCredentialStore &credentials = *new MemoryCredentialStore;
    AppStoreEnvironment environment;
    std::unique_ptr<AppStore> store;

    TestStore()
    {
        environment.paths = DataPaths::inFolder(folder.path());
        environment.platformReads = false;
        environment.clock = &clock;
        environment.credentials = &credentials;
        environment.credentialService = QStringLiteral("test");
    }

    AppStore &create()
    {
        store = std::make_unique<AppStore>(environment);
        return *store;
    }

    QString configPath() const { return environment.paths.configFile; }

    // The configuration on disk, or nothing while there is none that reads. Saves are written on a
    // thread of their own: a test waits for one with QTRY_COMPARE.
    std::optional<DockConfiguration> saved() const
    {
        QFile file(configPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        try {
            return DockConfiguration::fromJson(file.readAll());
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
};
