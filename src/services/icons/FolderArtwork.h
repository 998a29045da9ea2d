#pragma once

#include "model/icons/FolderIconCatalog.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>

class FolderIconDelivery;

// Finds a library icon's artwork (shipped in the library folder, or downloaded into the
// delivery's cache) and decodes it: thumbnails for the grid, kept in a bounded memory cache, and
// the full image an icon is applied with. Every decode goes through the one bounded picture
// decoder, and only one thumbnail decode runs at a time in the process, so two views asking for
// the same thumbnail at once decode it once.
class FolderArtwork
{
public:
    // The cache keeps at most this many thumbnails and this many bytes of them, each counted as
    // a square 32-bit bitmap of its size.
    static constexpr int cachedImages = 96;
    static constexpr qint64 cachedBytes = 50'331'648;

    // The library that ships with the program, or empty when this build has none.
    static QString shippedLibrary();

    // Artwork of the library in `libraryFolder` (empty: none) and of `delivery`'s cache.
    FolderArtwork(QString libraryFolder, const FolderIconDelivery &delivery);

    // The entry's artwork as a thumbnail whose longer side is at most `pixels`, or drawn into
    // the folder shape `pixels` square for a folder-rendered entry; cached by id and size.
    // Throws FolderIconDelivery::Error (notDownloaded) or DomainError ("“Name” is missing from
    // this build.", "“Name” couldn't be drawn.", "“Name” couldn't be read." or the composer's
    // sentence). Safe on any thread.
    QImage image(const FolderIconEntry &entry, qint64 pixels);
    // The full artwork, or the folder-rendered icon at 512 pixels. Neither reads nor fills the
    // cache; never downloads. Throws as image() does. Safe on any thread.
    QImage iconForApplying(const FolderIconEntry &entry) const;

    // The file the entry's artwork is read from. Throws FolderIconDelivery::Error
    // (notDownloaded) for remote artwork not yet fetched, and DomainError "This build has no
    // resources." for shipped artwork without a library folder.
    QString artworkPath(const FolderIconEntry &entry) const;

private:
    std::optional<QImage> cached(const QString &key);

    const QString m_library;
    const FolderIconDelivery &m_delivery;
    mutable QMutex m_imagesLock;
    QCache<QString, QImage> m_images;
    QMutex m_decoding;
};
