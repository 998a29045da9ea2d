/*
 * Wraps the signature check as a Qt plugin, whose QObject base lets a loader cast the instance to
 * UpdateSignature.
 */
#pragma once

#include "services/updates/UpdateSignature.h"

#include <QObject>

// The signature module: libcrypto.
class OpenSslUpdateSignature : public QObject, public UpdateSignature
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UpdateSignature_iid)
    Q_INTERFACES(UpdateSignature)

public:
    bool verify(QByteArrayView message, const QByteArray &signature, const QByteArray &publicKey) const override;
};
