#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtPlugin>
#include <optional>

// What the secrets module offers: the Secret Service's items through libsecret, which only the
// module links. Each call is one of CredentialStore's, with its failures.
class SecretsModule
{
public:
    virtual ~SecretsModule() = default;

    virtual std::optional<QByteArray> read(const QString &service, const QString &account) = 0;
    virtual void write(const QString &service, const QString &account, const QByteArray &data) = 0;
    virtual bool remove(const QString &service, const QString &account) = 0;
    virtual QStringList accounts(const QString &service) = 0;

    // The loaded module, or null (logged) when it cannot be loaded. Safe on any thread.
    static SecretsModule *load();
};

#define SecretsModule_iid "com.brackenfold.Halvorn.SecretsModule/1"
Q_DECLARE_INTERFACE(SecretsModule, SecretsModule_iid)
