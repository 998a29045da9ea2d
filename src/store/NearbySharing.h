#pragma once

#include <QString>
#include <QStringList>

// Sending files to phones and computers nearby goes through the desktop's own sharing app: the
// first of the known ones installed in the application folders.
namespace NearbySharing {

// The desktop entry ids of the sharing apps, in the order they are preferred.
QStringList knownApps();

// The desktop entry of the first known app found in the folders (searched in their order for
// each app), empty when none is installed.
QString entry(const QStringList &applicationFolders);

// Said when no sharing app is installed.
QString unavailableMessage();

} // namespace NearbySharing
