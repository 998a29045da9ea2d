#pragma once

#include <QImage>
#include <QString>

// Small previews of files: the desktop's thumbnail cache entry for the file while it is
// current, else the picture itself decoded at the size asked for. Blocking; safe on any thread.
namespace FileThumbnails {

// A thumbnail of the file that fits inside `pixels` × `pixels`, or a null image when the file
// has none (not a picture, unreadable, gone). `cacheFolder` is the thumbnail cache's root
// ("~/.cache/thumbnails"); empty means the user's.
QImage make(const QString &path, int pixels, const QString &cacheFolder = {});

// The root of the user's thumbnail cache.
QString userCacheFolder();

} // namespace FileThumbnails
