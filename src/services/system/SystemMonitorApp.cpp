/*
 * Pairs a fixed list of desktop entry ids with the caller's application folders and leaves the
 * search to DesktopEntry.
 */
#include "services/system/SystemMonitorApp.h"

#include "platform/files/DesktopEntry.h"

namespace SystemMonitorApp {

QStringList knownApps()
{
    // Order is preference: where several are installed, moving an id changes which one opens.
    return {
        QStringLiteral("org.gnome.SystemMonitor"),
        QStringLiteral("gnome-system-monitor"),
        QStringLiteral("gnome-system-monitor-kde"),
        QStringLiteral("org.kde.plasma-systemmonitor"),
        QStringLiteral("org.kde.ksysguard"),
        QStringLiteral("xfce4-taskmanager"),
        QStringLiteral("mate-system-monitor"),
        QStringLiteral("lxtask"),
        QStringLiteral("io.missioncenter.MissionCenter"),
    };
}

QString entry(const QStringList &applicationFolders)
{
    return DesktopEntry::firstInstalled(knownApps(), applicationFolders);
}

} // namespace SystemMonitorApp
