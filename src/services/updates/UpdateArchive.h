#pragma once

#include <QString>
#include <optional>

// Unpacks an update, a .tar.xz of the installation's folders, into an empty folder. Names that
// are absolute or climb out with "..", links that lead out of the folder, hard links, device
// files and more than the size limit are refused, and set-user bits are dropped.
namespace UpdateArchive {

inline constexpr qint64 largestUnpacked = 2LL * 1024 * 1024 * 1024;

// None when all went in; otherwise what was wrong (the folder then holds a part).
std::optional<QString> unpack(const QString &archiveFile, const QString &folder);

} // namespace UpdateArchive
