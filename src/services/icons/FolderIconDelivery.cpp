#include "services/icons/FolderIconDelivery.h"

#include "model/common/AtomicFile.h"
#include "model/common/BlockingPool.h"
#include "model/common/SavingFailure.h"
#include "platform/Clock.h"
#include "services/ServicesLog.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace {

QString sentence(FolderIconDelivery::Failure failure)
{
    switch (failure) {
    case FolderIconDelivery::Failure::notDownloaded:
        return QStringLiteral("This folder icon hasn't been downloaded yet.");
    case FolderIconDelivery::Failure::unavailable:
        return QStringLiteral("Halvorn couldn't reach the folder icon library.");
    case FolderIconDelivery::Failure::corrupt:
        return QStringLiteral("That folder icon didn't arrive intact and was discarded.");
    }
    return {};
}

// The cache file of an entry in `folder`, the folder made first; none for an entry without a
// well-formed digest or when the folder cannot be made.
std::optional<QString> cachePath(const QString &folder, const FolderIconEntry &entry)
{
    if (!entry.digest || !FolderIconCatalog::isWellFormedDigest(*entry.digest)) {
        return std::nullopt;
    }
    try {
        AtomicFile::makeFolders(folder);
        return folder + u'/' + *entry.digest + QStringLiteral(".webp");
    } catch (const DomainError &error) {
        qCWarning(lcIcons) << "The folder icon cache could not be made:" << error.what();
        return std::nullopt;
    }
}

// What came of checking and keeping a body: the sentence of a failure, or none.
struct Kept
{
    bool corrupt = false;
    QString failure;
};

} // namespace

// What came of one transfer, shared with the reply's handlers.
struct FolderIconDelivery::Transfer
{
    QByteArray body;
    bool tooLarge = false;
};

namespace {

// Takes what arrived, refusing the answer once it passes the limit.
void take(QNetworkReply &reply, FolderIconDelivery::Transfer &transfer)
{
    transfer.body += reply.read(FolderIconDelivery::largestBody + 1 - transfer.body.size());
    if (transfer.body.size() > FolderIconDelivery::largestBody || reply.bytesAvailable() > 0) {
        transfer.tooLarge = true;
        reply.abort();
    }
}

} // namespace

FolderIconDelivery::Error::Error(Failure failure)
    : DomainError(sentence(failure))
    , m_failure(failure)
{
}

QUrl FolderIconDelivery::defaultOrigin()
{
    return QUrl(QStringLiteral("https://folder-icons.brackenfold.com"));
}

QString FolderIconDelivery::defaultCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/com.brackenfold.Halvorn/FolderIcons");
}

FolderIconDelivery::FolderIconDelivery(QString cacheFolder, QUrl origin, Clock &clock,
                                       QNetworkAccessManager &network, QThreadPool &executor)
    : m_cacheFolder(std::move(cacheFolder))
    , m_origin(std::move(origin))
    , m_clock(clock)
    , m_network(network)
    , m_executor(executor)
{
}

QThreadPool &FolderIconDelivery::defaultExecutor()
{
    // The cache folder may lie on a mount that hangs: never Qt's shared pool.
    static QThreadPool &pool = BlockingPool::make(2);
    return pool;
}

QString FolderIconDelivery::cacheDirectory() const
{
    AtomicFile::makeFolders(m_cacheFolder);
    return m_cacheFolder;
}

std::optional<QString> FolderIconDelivery::cachedPath(const FolderIconEntry &entry) const
{
    return cachePath(m_cacheFolder, entry);
}

bool FolderIconDelivery::isAvailable(const FolderIconEntry &entry) const
{
    const std::optional<QString> path = cachedPath(entry);
    return !path || QFileInfo::exists(*path);
}

QCoro::Task<QString> FolderIconDelivery::fetch(FolderIconEntry entry)
{
    const std::optional<QString> cached = cachedPath(entry);
    if (!cached) {
        throw Error(Failure::notDownloaded);
    }
    const QString target = *cached;
    if (QFileInfo::exists(target)) {
        co_return target;
    }
    // What the fetch needs of this object once the transfer has started: the object may go
    // while the fetch waits. The body is checked and written on the background executor, whichever
    // thread asks: hashing megabytes takes tens of milliseconds, and the folder may lie on a
    // slow mount.
    const QString folder = m_cacheFolder;
    QThreadPool &executor = m_executor;
    const QString digest = *entry.digest;
    QUrl address = m_origin;
    address.setPath(address.path() + QStringLiteral("/assets/") + digest + QStringLiteral(".webp"));
    QNetworkRequest request(address);
    // A redirect is followed to the answer as long as it stays on HTTPS: the digest checks the
    // bytes wherever they come from.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Accept", "image/webp");

    const QPointer<QNetworkReply> reply = m_network.get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &next) {
        if (next.scheme() == QLatin1String("https")) {
            Q_EMIT reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    const auto transfer = std::make_shared<Transfer>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer] { take(*reply, *transfer); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > largestBody) {
            transfer->tooLarge = true;
            reply->abort();
        }
    });
    // The limit covers the whole answer, so a host that sends a byte now and then is given up.
    const std::unique_ptr<ScheduledWork> deadline = m_clock.schedule(timeout, [reply] {
        if (reply) {
            reply->abort();
        }
    });
    if (!reply->isFinished()) {
        co_await qCoro(reply.data(), &QNetworkReply::finished);
    }
    if (!reply) {
        throw Error(Failure::unavailable);
    }
    reply->deleteLater();
    if (!transfer->tooLarge && reply->error() == QNetworkReply::NoError) {
        take(*reply, *transfer);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (transfer->tooLarge || reply->error() != QNetworkReply::NoError || !status.isValid()
        || status.toInt() != 200 || transfer->body.isEmpty()) {
        throw Error(Failure::unavailable);
    }
    QFuture<Kept> keeping = QtConcurrent::run(&executor, [transfer, digest, target, folder] {
        Kept outcome;
        const QString received = QString::fromLatin1(
            QCryptographicHash::hash(transfer->body, QCryptographicHash::Sha256).toHex());
        if (received != digest) {
            outcome.corrupt = true;
            return outcome;
        }
        try {
            AtomicFile::write(target, transfer->body);
        } catch (const PosixError &failure) {
            outcome.failure
                = SavingFailure::sentence(QStringLiteral("That folder icon"), folder, failure.code());
        }
        return outcome;
    });
    const Kept kept = co_await keeping;
    if (kept.corrupt) {
        throw Error(Failure::corrupt);
    }
    if (!kept.failure.isEmpty()) {
        throw DomainError(kept.failure);
    }
    co_return target;
}
