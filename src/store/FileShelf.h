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

// Asked, on the copying thread, whether a copy running off the main thread should stop; the item
// being copied is then removed.
using StopRequest = std::function<bool()>;

// Copies each file or folder into the folder under a free name ("Report 2.pdf"); returns one
// sentence per item that could not be copied. Each item is copied under a hidden temporary
// name in the folder and only renamed once it is whole, so a failed or stopped copy leaves
// nothing behind and nothing half-made ever carries the final name. Blocks: for a worker thread.
QStringList copyIntoFolder(const QStringList &paths, const QString &folder, const StopRequest &stopped = {});

} // namespace FileShelf
