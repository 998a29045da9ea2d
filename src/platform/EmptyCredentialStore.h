#pragma once

#include "platform/CredentialStore.h"

// A credential store that holds nothing and keeps nothing: for the unattended runs (rendering
// check, benchmarks), which must never read or write the user's keyring.
class EmptyCredentialStore : public CredentialStore
{
public:
    std::optional<QByteArray> read(const QString &, const QString &) override { return std::nullopt; }
    void write(const QString &, const QString &, const QByteArray &) override { }
    bool remove(const QString &, const QString &) override { return false; }
    QStringList accounts(const QString &) override { return {}; }
    bool running() const override { return false; }
};
