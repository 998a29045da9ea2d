#pragma once

#include "model/common/DomainError.h"
#include "model/icons/FolderIconCatalog.h"

#include <QString>
#include <QUrl>
#include <QtCore/qglobal.h>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class Clock;
class QNetworkAccessManager;
class QThreadPool;

// The folder icon library's artwork that does not ship: fetched from the delivery host the
// first time it is needed, checked against its digest and kept in a cache folder under that
// digest, never pruned. A file found there is trusted.
class FolderIconDelivery
{
public:
    enum class Failure
    {
        notDownloaded,
        unavailable,
        corrupt,
    };

    // A failed delivery, with its sentence.
    class Error : public DomainError
    {
    public:
        explicit Error(Failure failure);
        Failure failure() const { return m_failure; }

    private:
        Failure m_failure;
    };

    static constexpr qint64 largestBody = 4'194'304;
    static constexpr std::chrono::seconds timeout { 20 };

    // The delivery host, which serves each artwork at /assets/<digest>.webp.
    static QUrl defaultOrigin();
    // $XDG_CACHE_HOME/com.brackenfold.Halvorn/FolderIcons.
    static QString defaultCacheFolder();

    // The background executor of the program's fetches.
    static QThreadPool &defaultExecutor();

    // Keeps artwork in `cacheFolder`, fetched from `origin` through `network` (the calling
    // thread's, which must outlive every fetch), timed on `clock`; a body is checked and
    // written on `executor`.
    FolderIconDelivery(QString cacheFolder, QUrl origin, Clock &clock, QNetworkAccessManager &network,
                       QThreadPool &executor = defaultExecutor());

    // The cache folder, created with its parents when missing. Throws IoError.
    QString cacheDirectory() const;
    // Where the entry's artwork is kept once fetched; none for an entry without a well-formed
    // digest, or when the cache folder cannot be made. Safe on any thread.
    std::optional<QString> cachedPath(const FolderIconEntry &entry) const;
    // Whether the artwork can be decoded without a download: shipped artwork always is.
    bool isAvailable(const FolderIconEntry &entry) const;

    // The cache file of the entry, fetched first when missing: one GET of the origin's
    // /assets/<digest>.webp, following redirects that stay on HTTPS, a 200 answer of 1 to
    // largestBody bytes within the time-out, whose SHA-256 is the digest, written atomically.
    // Throws Error (notDownloaded for an entry without a digest, unavailable, corrupt with
    // nothing written) or DomainError when the file cannot be written. Called on the main thread,
    // it does no more there than look for the cache file and start the transfer: hashing the body
    // and writing it run on the background executor. Nothing of this object is used after the
    // transfer starts, so it may go while a fetch waits.
    QCoro::Task<QString> fetch(FolderIconEntry entry);

    struct Transfer;

private:
    QString m_cacheFolder;
    QUrl m_origin;
    Clock &m_clock;
    QNetworkAccessManager &m_network;
    QThreadPool &m_executor;
};
