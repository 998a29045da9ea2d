#pragma once

#include <QString>
#include <QStringList>

// The desktop's own system monitor, which the metric panel opens for a closer look: the first
// of the known ones installed in the application folders.
namespace SystemMonitorApp {

// The desktop entry ids of the system monitors, in the order they are preferred.
QStringList knownApps();

// The desktop entry of the first known monitor installed in the folders, empty when none is.
// For each id the first folder holding its entry decides: an entry hidden there, or one that
// is no application, counts as not installed.
QString entry(const QStringList &applicationFolders);

} // namespace SystemMonitorApp
