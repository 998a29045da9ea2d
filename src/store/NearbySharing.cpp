#include "store/NearbySharing.h"

#include <QFileInfo>

namespace NearbySharing {

QStringList knownApps()
{
    return {
        QStringLiteral("org.x.Warpinator"),
        QStringLiteral("warpinator"),
        QStringLiteral("org.kde.kdeconnect.app"),
        QStringLiteral("org.kde.kdeconnect-settings"),
        QStringLiteral("org.gnome.Shell.Extensions.GSConnect"),
    };
}

QString entry(const QStringList &applicationFolders)
{
    for (const QString &app : knownApps()) {
        for (const QString &folder : applicationFolders) {
            const QFileInfo file(folder + QLatin1Char('/') + app + QStringLiteral(".desktop"));
            if (file.isFile()) {
                return file.absoluteFilePath();
            }
        }
    }
    return {};
}

QString unavailableMessage()
{
    return QStringLiteral("No app for sharing with nearby devices is installed. Install Warpinator, KDE Connect "
                          "or GSConnect, then try again.");
}

} // namespace NearbySharing
