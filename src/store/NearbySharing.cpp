#include "store/NearbySharing.h"

#include "platform/files/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>

namespace NearbySharing {

QStringList knownApps()
{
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
    for (const QString &app : knownApps()) {
        for (const QString &folder : applicationFolders) {
            const QString path = QDir(folder).filePath(app + QStringLiteral(".desktop"));
            const std::optional<DesktopEntry> found = DesktopEntry::read(path);
            if (!found) {
                continue;
            }
            // The first folder that holds the id decides: a user's hidden copy uninstalls it.
            if (found->isApplication() && !found->isHidden()) {
                return QFileInfo(path).absoluteFilePath();
            }
            break;
        }
    }
    return {};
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
