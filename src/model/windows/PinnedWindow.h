#pragma once

#include "model/configuration/DockWidget.h"

#include <QList>
#include <QString>

// The widget that keeps one window of an app on the dock, and the options the window widgets
// read: which app ("bundleID", also on any windows widget to list only that app's windows), and
// the window's title and app name as they were when it was pinned.
namespace PinnedWindow {

inline const QString kind = QStringLiteral("pinnedWindow");
inline const QString bundleIdKey = QStringLiteral("bundleID");
inline const QString windowTitleKey = QStringLiteral("windowTitle");
inline const QString appNameKey = QStringLiteral("appName");

// A new widget (fresh id) for the window; the app's name falls back to its id.
DockWidget widget(const QString &bundleId, const QString &appName, const QString &windowTitle);
// Whether one of the widgets already keeps that window of that app.
bool isPinned(const QList<DockWidget> &widgets, const QString &bundleId, const QString &windowTitle);

} // namespace PinnedWindow
