#include "platform/files/FileThumbnails.h"

#include "model/common/BoundedFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>

namespace FileThumbnails {

namespace {

// Pictures larger than this are not decoded just for a preview.
constexpr qint64 largestPicture = 64 * 1024 * 1024;
// A cache entry is a small PNG; anything larger is not one.
constexpr qint64 largestCacheEntry = 4 * 1024 * 1024;

// The bytes of a regular file within `limit`, opened without waiting on a FIFO or a device that
// stands in the folder, or nothing.
QByteArray bytesOf(const QString &path, qint64 limit)
{
    BoundedFile::Result file = BoundedFile::read(path, limit);
    return file ? std::move(file.bytes) : QByteArray();
}

// An entry of the shared cache counts only while it names the file's current modification time.
QImage cached(const QFileInfo &file, int pixels, const QString &root)
{
    const QByteArray uri = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
    // The smallest size that is still sharp enough comes first.
    const QStringList sizes = pixels <= 128
        ? QStringList { QStringLiteral("normal"), QStringLiteral("large") }
        : QStringList { QStringLiteral("large"), QStringLiteral("x-large") };
    const QString mtime = QString::number(file.lastModified().toUTC().toSecsSinceEpoch());
    for (const QString &size : sizes) {
        // The reader's own text lookup splits keys at ":", so the picture's text is asked instead.
        QByteArray bytes = bytesOf(root + u'/' + size + u'/' + name, largestCacheEntry);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "png");
        const QImage image = reader.read();
        if (!image.isNull() && image.text(QStringLiteral("Thumb::MTime")) == mtime) {
            return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    return {};
}

QImage decoded(const QFileInfo &file, int pixels)
{
    QByteArray bytes = bytesOf(file.absoluteFilePath(), largestPicture);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return {};
    }
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > pixels || size.height() > pixels)) {
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    if (image.width() > pixels || image.height() > pixels) {
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace

QString userCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/thumbnails");
}

QImage make(const QString &path, int pixels, const QString &cacheFolder)
{
    const QFileInfo file(path);
    if (pixels <= 0 || !file.isFile() || !file.isReadable()) {
        return {};
    }
    QImage image = cached(file, pixels, cacheFolder.isEmpty() ? userCacheFolder() : cacheFolder);
    if (image.isNull()) {
        image = decoded(file, pixels);
    }
    return image;
}

} // namespace FileThumbnails
