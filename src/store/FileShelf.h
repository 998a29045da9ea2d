#pragma once

#include "model/configuration/DockConfiguration.h"
#include "model/dock/DropRouting.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// Files given to the dock: where a drop goes, the shelf of files kept at hand, and copies into
// a folder. Only local files count; nothing is ever overwritten.
namespace FileShelf {

// The local paths of file URLs; any other URL, also one naming another host, is left out.
QStringList localFiles(const QList<QUrl> &urls);

// The tile that files dropped at x (points along the tile row, the first tile at 0) land on.
DropRouting::Target route(double x, const QList<DockWidget> &shown, double spacing);

// The configuration with the path at the shelf's end, or nothing when the shelf holds it
// already; a full shelf is refused with DomainError.
std::optional<DockConfiguration> append(const DockConfiguration &configuration, const QString &path);

// How a copy running off the main thread is followed and stopped. Both are called on the
// copying thread.
struct CopyControl
{
    // True once the copy should stop; the item being copied is then removed.
    std::function<bool()> stopped;
    // Told the number of bytes written since it was last told.
    std::function<void(qint64)> copied;
};

// The bytes a copy of the paths writes: the sizes of their files, folders walked, links not
// followed.
qint64 sizeOf(const QStringList &paths);

// Copies each file or folder into the folder under a free name ("Report 2.pdf"); returns one
// sentence per item that could not be copied. Each item is copied under a hidden temporary
// name in the folder and only renamed once it is whole, so a failed or stopped copy leaves
// nothing behind and nothing half-made ever carries the final name. Blocks: for a worker thread.
QStringList copyIntoFolder(const QStringList &paths, const QString &folder, const CopyControl &control = {});

} // namespace FileShelf
