/*
 * Builds an AppStore over a temporary folder, lending it a clock and credentials held beside it
 * and a weather loader with a fixed answer.
 */
#pragma once

#include "store/AppStore.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentialStore.h"

#include <QTemporaryDir>
#include <memory>

// A store in a scratch folder that reads nothing of the machine and whose readers answer at once.
struct ScratchStore
{
    QTemporaryDir folder;
    ManualClock clock;
    MemoryCredentialStore credentials;
    // Declared last so that it is destroyed first, while the folder, clock and credentials it was
    // given still exist.
    std::unique_ptr<AppStore> store;

    ScratchStore()
    {
        AppStoreEnvironment environment;
        environment.paths = DataPaths::inFolder(folder.path());
        environment.platformReads = false;
        environment.clock = &clock;
        environment.credentials = &credentials;
        environment.credentialService = QStringLiteral("benchmark");
        // The city is taken by value, so the coroutine's frame keeps its own copy even if the
        // caller's string is gone.
        environment.loaders.weather = [](QString city, bool) -> QCoro::Task<RemoteValue> {
            RemoteValue value;
            value.value = QStringLiteral("21°");
            value.subtitle = city;
            co_return value;
        };
        store = std::make_unique<AppStore>(environment);
    }
};
