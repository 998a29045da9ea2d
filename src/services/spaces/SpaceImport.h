#pragma once

#include "model/spaces/SpaceImportRules.h"
#include "model/spaces/SpacePreview.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

class Cancellation;

// The check of a Space file someone else made, and the picture re-encoding the export shares.
namespace SpaceImport {

// The Space in the bytes, cleaned of what may not be carried, its pictures re-encoded, with the
// applications of `applicationFolders` it lacks and what was left out. Throws DomainError with
// one sentence for a file that is too large, unreadable, of another format, carries a
// credential, or has too many widgets or pictures. Changes nothing; safe on any thread, and slow
// enough (up to eight pictures decoded, side by side on a pool of the import's own) to belong off
// the main thread. Once `cancellation` is cancelled, pictures not yet begun are skipped and the
// read ends with TaskCancelled.
SpacePreview read(const QByteArray &bytes, const QStringList &applicationFolders,
                  const Cancellation *cancellation = nullptr);

// A PNG, JPEG or HEIC picture as a PNG, upright, its longer side at most pictureSide pixels
// (a smaller one keeps its size); none for anything else or a picture that does not decode.
std::optional<QByteArray> reencode(const QByteArray &bytes);

} // namespace SpaceImport
