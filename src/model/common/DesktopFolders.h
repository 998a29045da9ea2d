#pragma once

#include <QStandardPaths>
#include <QString>

// The user's own folders (Desktop, Documents, Downloads, Music, Pictures, Videos), as the
// desktop names them in user-dirs.dirs. Qt reads that file plainly whenever it is asked for one
// of them, and would wait for good on a FIFO there or read a link to /dev/zero without end: the
// file is checked first, and when it is not a small regular file Qt is not asked and the
// folder is Qt's own default beside the home folder. Nothing in the file is changed. Safe on
// any thread.
namespace DesktopFolders {

// Largest user-dirs.dirs read.
inline constexpr qint64 largestList = 64 * 1024;

// The writable folder of `place`, one of the user's own folders above.
QString location(QStandardPaths::StandardLocation place);

// The user-dirs.dirs the desktop keeps, under $XDG_CONFIG_HOME or ~/.config.
QString listFile();

} // namespace DesktopFolders
