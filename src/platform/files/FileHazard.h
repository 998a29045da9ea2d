#pragma once

#include <QString>
#include <QStringList>

// A file that a library of the desktop opens and reads by itself, looked at without opening it:
// opening a FIFO waits for a writer for good, opening a device may do something, and reading a
// link to /dev/zero or a huge file never ends.
namespace FileHazard {

// Why the file at `path` cannot be read safely, as a clause ("is a FIFO"); empty when it can, or
// when there is nothing a reader would wait on (nothing there, a folder, a file it may not open).
QString of(const QString &path, qint64 largest);

// The names in `folder` (none when it cannot be listed), without "." and "..".
QStringList names(const QString &folder);

// A folder, also through a link.
bool isFolder(const QString &path);

} // namespace FileHazard
