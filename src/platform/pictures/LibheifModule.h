/*
 * Packages the libheif decoder as a Qt plugin, with QObject supplying the metadata and HeifModule
 * the interface callers use.
 */
#pragma once

#include "platform/pictures/HeifModule.h"

#include <QObject>

// The HEIC module: libheif.
class LibheifModule : public QObject, public HeifModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HeifModule_iid)
    Q_INTERFACES(HeifModule)

public:
    bool reads(const QByteArray &bytes) const override;
    QImage decode(const QByteArray &bytes, qint64 allocationLimit) const override;
};
