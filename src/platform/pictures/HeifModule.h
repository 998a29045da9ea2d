#pragma once

#include <QByteArray>
#include <QImage>
#include <QtPlugin>

// What the HEIC module offers: HEIF pictures (HEIC and the others libheif reads), decoded by
// the one part of the program that links libheif.
class HeifModule
{
public:
    virtual ~HeifModule() = default;

    // Whether the bytes are a HEIF picture the decoder supports.
    virtual bool reads(const QByteArray &bytes) const = 0;
    // The primary image, its stored rotation and mirroring applied, with its colour profile;
    // a null image when it cannot be decoded or would need more than `allocationLimit` bytes.
    // Safe on any thread.
    virtual QImage decode(const QByteArray &bytes, qint64 allocationLimit) const = 0;

    // The loaded module, or null (logged) when it cannot be loaded. Safe on any thread.
    static HeifModule *load();
};

#define HeifModule_iid "com.brackenfold.Halvorn.HeifModule/1"
Q_DECLARE_INTERFACE(HeifModule, HeifModule_iid)
