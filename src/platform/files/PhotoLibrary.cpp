/*
 * Finds the most recently changed picture under a folder and renders a picture as a cover of an
 * exact size. The search goes by file suffix and never opens a file, so a path it returns may
 * still fail to decode, which coverImage() answers with a null image.
 */
#include "platform/files/PhotoLibrary.h"

#include "model/common/BoundedFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace PhotoLibrary {

namespace {

// Photos larger than this are not read for a tile's cover.
constexpr qint64 largestPhoto = 64 * 1024 * 1024;

} // namespace

std::optional<QString> newestPicture(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return std::nullopt;
    }
    QSet<QString> suffixes;
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        suffixes.insert(QString::fromLatin1(format).toLower());
    }

    std::optional<QString> newest;
    QDateTime newestTime;
    QDirIterator entries(folder, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    // Entries that are no pictures count towards the limit too; once it is reached, the newest
    // found so far is the answer.
    for (int walked = 0; entries.hasNext() && walked < walkLimit; ++walked) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (!suffixes.contains(info.suffix().toLower())) {
            continue;
        }
        const QDateTime changed = info.lastModified();
        const QString path = info.filePath();
        if (!newest || changed > newestTime || (changed == newestTime && path < *newest)) {
            newest = path;
            newestTime = changed;
        }
    }
    return newest;
}

QImage coverImage(const QString &path, const QSize &size)
{
    // A photo is read whole only as the regular file it was when the folder was walked.
    BoundedFile::Result file = BoundedFile::read(path, largestPhoto);
    if (!file) {
        return {};
    }
    // The buffer reads from file.bytes without copying, so file must outlive the reader.
    QBuffer buffer(&file.bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() || size.isEmpty()) {
        return {};
    }
    // Expanding makes both sides at least as large as asked: 400×200 for a 100×100 cover becomes
    // 200×100, then 50 pixels are cut from the left and right.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
}

} // namespace PhotoLibrary
