#pragma once

#include "model/spaces/SpaceImportRules.h"

#include <QByteArray>
#include <QString>

// Reads the bytes of a Space file, which someone else made and the path of which may name
// anything. The file is opened without waiting (a FIFO with no writer never stalls the open) and
// checked as opened, so nothing can be put in its place in between: only a regular file is read,
// never a device, a FIFO or a folder, and never more than the limit, however large the file is
// or grows while it is read. It may still wait on a slow disk: call it off the main thread.
namespace SpaceFileReader {

// The largest Space file that is read.
constexpr qint64 maximumBytes = SpaceImport::maximumFileBytes;

// The file's bytes; throws DomainError with a sentence for the user.
QByteArray read(const QString &path, qint64 limit = maximumBytes);

} // namespace SpaceFileReader
