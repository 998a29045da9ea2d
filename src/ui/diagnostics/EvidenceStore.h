#pragma once

#include <QTemporaryDir>
#include <memory>

class AppStore;
class EmptyCredentialStore;

namespace Diagnostics {

// The store the evidence run reads and draws from: a plain diagnostic store on the default
// configuration that has read the running apps and taken one system sample when it is made,
// with its clock frozen at the run's instant, in a scratch folder that goes with it and without
// the keyring. Nothing is made up for it: its calendars, reminders and connected widgets show
// what a store that never ran shows.
class EvidenceStore
{
public:
    EvidenceStore();
    ~EvidenceStore();
    EvidenceStore(const EvidenceStore &) = delete;
    EvidenceStore &operator=(const EvidenceStore &) = delete;

    AppStore &store() const { return *m_store; }

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<EmptyCredentialStore> m_credentials;
    std::unique_ptr<AppStore> m_store;
};

} // namespace Diagnostics
