#pragma once

#include "platform/CredentialStore.h"

// The user's Secret Service (the desktop keyring, over D-Bus) through libsecret, which the secrets
// module holds and the first secret read or written loads. Items carry the string attributes
// "service" and "account" and are stored in the default collection. Failures throw
// CredentialStoreError with the D-Bus or libsecret error code (-1 when the module cannot be
// loaded); a secret is never logged, and nothing is ever kept in a file of our own.
class SecretServiceCredentialStore : public CredentialStore
{
public:
    std::optional<QByteArray> read(const QString &service, const QString &account) override;
    void write(const QString &service, const QString &account, const QByteArray &data) override;
    bool remove(const QString &service, const QString &account) override;
    QStringList accounts(const QString &service) override;
    // Asks the session bus whether the keyring holds its name, without activating it.
    bool running() const override;
};
