#pragma once

#include <QByteArray>

// What the folder icon features ask of pictures and folders. Holds no state; safe on any
// thread.
namespace FolderIconService {

// Largest side `compose` draws.
constexpr int largestSide = 4096;

// PNG bytes of a `side` × `side` folder icon: a PNG, JPEG or HEIC picture (WebP too when
// `allowingWebP`) decoded at most the larger of `side` and 1,024 pixels long, scaled to cover
// the square, centred, and kept only inside the folder silhouette. Throws DomainError "That file
// couldn't be read as an image." (any other type), "That image couldn't be decoded.", "That
// image couldn't be shaped into a folder icon." (also for a side below 1 or above largestSide),
// "This build has no folder shape to use.", "The folder icon couldn't be encoded." or "The
// folder icon couldn't be saved.".
QByteArray compose(const QByteArray &bytes, bool allowingWebP, qint64 side);

} // namespace FolderIconService
