#pragma once

#include "platform/secrets/SecretsModule.h"

#include <QObject>

// The secrets module: items carry the string attributes "service" and "account" and are stored
// in the default collection. Failures throw CredentialStoreError with the D-Bus or libsecret
// error code; a secret is never logged.
class LibsecretModule : public QObject, public SecretsModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SecretsModule_iid)
    Q_INTERFACES(SecretsModule)

public:
    std::optional<QByteArray> read(const QString &service, const QString &account) override;
    void write(const QString &service, const QString &account, const QByteArray &data) override;
    bool remove(const QString &service, const QString &account) override;
    QStringList accounts(const QString &service) override;
};
