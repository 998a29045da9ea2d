#include "services/icons/FolderArtwork.h"

#include "model/common/BoundedFile.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "services/icons/FolderIconDelivery.h"
#include "services/icons/FolderIconService.h"
#include "services/icons/PictureDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// Artwork files are small; a larger one is damaged or not artwork at all.
constexpr qint64 largestArtworkFile = 32 * 1024 * 1024;
// The side of the icon set on a folder, and the longest side of full artwork.
constexpr int appliedSide = 512;
constexpr int largestArtworkSide = 4096;

DomainError quoted(const FolderIconEntry &entry, const QString &rest)
{
    return DomainError(DisplayText::quoted(entry.name) + rest);
}

// The file's bytes, or none when it cannot be read whole: only a regular file within the limit,
// through the bounded reader, as the cache folder is the user's to change.
std::optional<QByteArray> readArtwork(const QString &path)
{
    BoundedFile::Result file = BoundedFile::read(path, largestArtworkFile);
    return file ? std::optional(std::move(file.bytes)) : std::nullopt;
}

QImage folderRendered(const FolderIconEntry &entry, const QString &path, int side)
{
    const std::optional<QByteArray> bytes = readArtwork(path);
    if (!bytes) {
        throw quoted(entry, QStringLiteral(" couldn't be read."));
    }
    const QImage image = QImage::fromData(FolderIconService::compose(*bytes, true, side), "PNG");
    if (image.isNull()) {
        throw quoted(entry, QStringLiteral(" couldn't be drawn."));
    }
    return image;
}

int pixelSide(qint64 pixels)
{
    return int(std::clamp<qint64>(pixels, 0, largestArtworkSide));
}

} // namespace

QString FolderArtwork::shippedLibrary()
{
    // Installed beside the program's share folder, or in the source tree of a build.
    const QDir program(QCoreApplication::applicationDirPath());
    const QStringList candidates { program.absoluteFilePath(QStringLiteral("../share/halvorn/FolderIcons")),
                                   QStringLiteral(HALVORN_SOURCE_DATA_DIR "/FolderIcons") };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate + QStringLiteral("/catalog.json")).isFile()) {
            return QDir::cleanPath(candidate);
        }
    }
    return {};
}

FolderArtwork::FolderArtwork(QString libraryFolder, const FolderIconDelivery &delivery)
    : m_library(std::move(libraryFolder))
    , m_delivery(delivery)
    , m_images(cachedBytes)
{
}

QString FolderArtwork::artworkPath(const FolderIconEntry &entry) const
{
    if (const std::optional<QString> cachedFile = m_delivery.cachedPath(entry)) {
        if (!QFileInfo::exists(*cachedFile)) {
            throw FolderIconDelivery::Error(FolderIconDelivery::Failure::notDownloaded);
        }
        return *cachedFile;
    }
    if (m_library.isEmpty()) {
        throw DomainError(QStringLiteral("This build has no resources."));
    }
    return m_library + u'/' + entry.file;
}

std::optional<QImage> FolderArtwork::cached(const QString &key)
{
    const QMutexLocker lock(&m_imagesLock);
    if (const QImage *image = m_images.object(key)) {
        return *image;
    }
    return std::nullopt;
}

QImage FolderArtwork::image(const FolderIconEntry &entry, qint64 pixels)
{
    const QString key = entry.id + u'-' + QString::number(pixels);
    if (std::optional<QImage> hit = cached(key)) {
        return *hit;
    }
    const QMutexLocker decoding(&m_decoding);
    // Another caller may have decoded it while this one waited.
    if (std::optional<QImage> hit = cached(key)) {
        return *hit;
    }
    const QString path = artworkPath(entry);
    QImage image;
    if (entry.rendering == FolderIconCatalog::folderRendering) {
        image = folderRendered(entry, path, pixelSide(pixels));
    } else {
        const std::optional<QByteArray> bytes = readArtwork(path);
        try {
            image = bytes ? PictureDecoder::decode(*bytes, std::max(1, pixelSide(pixels))) : QImage();
        } catch (const DomainError &) {
            image = QImage();
        }
        if (image.isNull()) {
            throw quoted(entry, QStringLiteral(" is missing from this build."));
        }
    }
    // Each thumbnail is charged at least a 96th of the budget, so the cache holds at most 96.
    const qint64 side = std::max<qint64>(pixels, 1);
    const qint64 cost = std::max(std::min(side * side * 4, cachedBytes), cachedBytes / cachedImages);
    const QMutexLocker lock(&m_imagesLock);
    m_images.insert(key, new QImage(image), cost);
    return image;
}

QImage FolderArtwork::iconForApplying(const FolderIconEntry &entry) const
{
    const QString path = artworkPath(entry);
    if (entry.rendering == FolderIconCatalog::folderRendering) {
        return folderRendered(entry, path, appliedSide);
    }
    const std::optional<QByteArray> bytes = readArtwork(path);
    QImage image;
    try {
        image = bytes ? PictureDecoder::decode(*bytes, largestArtworkSide) : QImage();
    } catch (const DomainError &) {
        image = QImage();
    }
    if (image.isNull()) {
        throw quoted(entry, QStringLiteral(" couldn't be read."));
    }
    return image;
}
