#pragma once

#include "model/configuration/DockWidget.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// The pure decisions of a wallpaper widget's rotation.
namespace WallpaperCycle {

// The path after current in the list, wrapping from the last to the first; the first when
// current is not listed; none for an empty list. The first occurrence of a duplicate decides.
std::optional<QString> next(const QStringList &paths, const QString &current);
// The lines of the "wallpapers" option that are not empty, as written (no trimming).
QStringList listed(const DockWidget &widget);
// The rotation period: the "wallpaperInterval" minutes (30 when missing or not a number), at
// least one minute and at most a day.
std::chrono::milliseconds period(const DockWidget &widget);
// Whether the widget's picture is due to change at now.
bool isDue(const DockWidget &widget, const QDateTime &now);
// An instant as the text "lastWallpaperChange" holds: seconds since 1970 in the shortest
// form that reads back the same, always with a fractional part.
QString stamp(const QDateTime &instant);

} // namespace WallpaperCycle
