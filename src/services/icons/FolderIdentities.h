#pragma once

#include "model/icons/CustomizedFolder.h"

#include <QString>

// Reads the identity of a folder from the file system. No state; safe on any thread.
namespace FolderIdentities {

// Where the system names file systems by UUID, one link per file system to its device.
QString defaultVolumeFolder();

// Device and inode of the item at `path`, following links. Throws DomainError "This folder could
// not be identified. Choose it again." when the item cannot be read.
FolderIdentity read(const QString &path);
// read() with the file system's UUID (the entry of `volumeFolder` that links to its device,
// absent on file systems without one) and the item's birth time where kept.
SavedFolderIdentity readSaved(const QString &path, const QString &volumeFolder);

} // namespace FolderIdentities
