#pragma once

#include "model/spaces/SpaceImportRules.h"

#include <QByteArray>
#include <QString>

// Reads the bytes of a Space file, which someone else made and the path of which may name
// anything, through the bounded reader (BoundedFile), and words its refusals for a Space. It
// may wait on a slow disk: call it off the main thread.
namespace SpaceFileReader {

// The largest Space file that is read.
constexpr qint64 maximumBytes = SpaceImport::maximumFileBytes;

// The file's bytes; throws DomainError with a sentence for the user.
QByteArray read(const QString &path, qint64 limit = maximumBytes);

} // namespace SpaceFileReader
