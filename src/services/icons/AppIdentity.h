#pragma once

#include <QString>

struct RunningApp;

// The identity under which an application's custom icon is kept: its desktop entry id when it
// has one, otherwise its path.
namespace AppIdentity {

// For the path of a desktop entry: the file name without ".desktop" when that leaves a name,
// otherwise the path itself; empty for an empty path.
QString of(const QString &path);
// For a running application: its desktop entry id, else the path of its desktop entry, else empty.
QString of(const RunningApp &app);

} // namespace AppIdentity
