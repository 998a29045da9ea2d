#pragma once

#include <QString>
#include <QStringList>

// Sending files to phones and computers nearby goes through the desktop's own sharing app: the
// first of the known ones installed in the application folders.
namespace NearbySharing {

// The desktop entry ids of the sharing apps, in the order they are preferred.
QStringList knownApps();

// The desktop entry of the first known app installed in the folders, empty when none is. For
// each app the first folder holding its entry decides, as for any desktop entry: an entry
// that is hidden there, or is no application, counts as not installed.
QString entry(const QStringList &applicationFolders);

// Said when no sharing app is installed.
QString unavailableMessage();
// Said when the app is installed but could not be started.
QString failedMessage();

} // namespace NearbySharing
