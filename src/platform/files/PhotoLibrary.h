#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// The user's photos: the pictures in their Pictures folder and its subfolders.
namespace PhotoLibrary {

// Walks at most this many entries, so a huge folder tree cannot hold the caller up for long.
constexpr int walkLimit = 50'000;

// The picture Qt can read that was changed last under `folder`, ties going to the path that
// sorts first; hidden entries and symbolic links are skipped. Nothing when the folder cannot be
// read or holds no picture.
std::optional<QString> newestPicture(const QString &folder);

// The picture turned upright, scaled to cover `size` and cropped to it around its centre; a
// null image when the file cannot be decoded.
QImage coverImage(const QString &path, const QSize &size);

} // namespace PhotoLibrary
