/*
 * Exposes the unpacking as a Qt plugin: the QObject base and the interface macros let a loader
 * cast the plugin's instance to UpdateArchive.
 */
#pragma once

#include "services/updates/UpdateArchive.h"

#include <QObject>

// The update archive module: libarchive.
class LibarchiveUpdateArchive : public QObject, public UpdateArchive
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UpdateArchive_iid)
    Q_INTERFACES(UpdateArchive)

public:
    std::optional<QString> unpack(const QString &archiveFile, const QString &folder, const Progress &progress,
                                  const std::atomic<bool> &stop) const override;
};
