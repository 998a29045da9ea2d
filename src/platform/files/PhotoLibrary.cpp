#include "platform/files/PhotoLibrary.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace PhotoLibrary {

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
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() || size.isEmpty()) {
        return {};
    }
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
}

} // namespace PhotoLibrary
