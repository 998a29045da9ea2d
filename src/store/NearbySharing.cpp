/*
 * Finds the sharing app to open by handing the preferred ids and the caller's folders to
 * DesktopEntry, and words the two failure messages.
 */
#include "store/NearbySharing.h"

#include "platform/files/DesktopEntry.h"

namespace NearbySharing {

QStringList knownApps()
{
    // The order is the preference: with both Warpinator and KDE Connect installed, a Warpinator
    // entry is the one returned.
    return {
        QStringLiteral("org.x.Warpinator"),
        QStringLiteral("warpinator"),
        QStringLiteral("org.kde.kdeconnect.app"),
        QStringLiteral("org.kde.kdeconnect-settings"),
        QStringLiteral("org.gnome.Shell.Extensions.GSConnect.Preferences"),
        QStringLiteral("org.gnome.Shell.Extensions.GSConnect"),
    };
}

QString entry(const QStringList &applicationFolders)
{
    return DesktopEntry::firstInstalled(knownApps(), applicationFolders);
}

QString unavailableMessage()
{
    return QStringLiteral(
        "No app for sharing with nearby devices is installed. Install Warpinator, KDE Connect "
        "or GSConnect, then try again.");
}

QString failedMessage()
{
    return QStringLiteral("The app for sharing with nearby devices could not be opened.");
}

} // namespace NearbySharing
