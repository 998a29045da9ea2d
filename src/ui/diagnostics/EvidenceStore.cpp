#include "ui/diagnostics/EvidenceStore.h"

#include "platform/EmptyCredentialStore.h"
#include "store/AppStore.h"
#include "ui/diagnostics/Snapshot.h"

namespace Diagnostics {

EvidenceStore::EvidenceStore()
    : m_credentials(std::make_unique<EmptyCredentialStore>())
{
    AppStoreEnvironment environment;
    environment.paths = DataPaths::inFolder(m_scratch.path());
    // The pictures and the clipboard history are the user's own, read and never written.
    environment.paths.dataFolder = AppStore::defaultStorageDirectory();
    environment.diagnostic = true;
    environment.platformReads = true;
    environment.credentials = m_credentials.get();
    m_store = std::make_unique<AppStore>(std::move(environment));
    m_store->setFrozenDate(QDateTime::fromSecsSinceEpoch(Snapshot::fixedInstant, Qt::UTC));
    // The running apps and one system sample; a diagnostic store starts nothing else.
    m_store->start();
}

// The store goes first: it holds on to the credentials.
EvidenceStore::~EvidenceStore()
{
    m_store.reset();
}

} // namespace Diagnostics
