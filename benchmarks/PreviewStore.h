#pragma once

#include "platform/EmptyCredentialStore.h"
#include "store/AppStore.h"

#include <QTemporaryDir>
#include <memory>

// A preview store in a scratch folder, as the windows' own previews have it: it reads no file and
// nothing of the machine, saves nothing and holds no credentials.
struct PreviewStore
{
    QTemporaryDir folder;
    EmptyCredentialStore credentials;
    std::unique_ptr<AppStore> store;

    PreviewStore()
    {
        AppStoreEnvironment environment;
        environment.paths = DataPaths::inFolder(folder.path());
        environment.diagnostic = true;
        environment.platformReads = false;
        environment.credentials = &credentials;
        store = std::make_unique<AppStore>(std::move(environment));
    }
};
