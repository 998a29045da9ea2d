#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtPlugin>

// Checks an Ed25519 signature. The check is a module, the one part that links libcrypto, loaded
// with the first feed or update checked, so an idle program never maps it.
class UpdateSignature
{
public:
    virtual ~UpdateSignature() = default;

    // Whether `signature` (64 bytes) is a valid Ed25519 signature of `message` by the 32-byte
    // `publicKey`. Safe on any thread.
    virtual bool verify(QByteArrayView message, const QByteArray &signature, const QByteArray &publicKey) const = 0;

    // The loaded module, or null (logged) when it cannot be loaded. Safe on any thread.
    static UpdateSignature *load();
};

#define UpdateSignature_iid "com.brackenfold.Halvorn.UpdateSignature/1"
Q_DECLARE_INTERFACE(UpdateSignature, UpdateSignature_iid)
