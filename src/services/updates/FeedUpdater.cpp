#include "services/updates/FeedUpdater.h"

#include "model/common/AtomicFile.h"
#include "model/common/DomainError.h"
#include "model/common/StrictBase64.h"
#include "platform/Clock.h"
#include "services/ServicesLog.h"
#include "services/updates/UpdateArchive.h"
#include "services/updates/UpdateEligibility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <qcoro/qcorosignal.h>
#include <cstdio>

namespace {

const QString unreachable = QStringLiteral("Halvorn could not reach the update server. Check your connection and try again.");
const QString unverified = QStringLiteral("The update feed could not be verified.");
const QString damagedUpdate = QStringLiteral("The update did not arrive intact and was not installed. Try again later.");
const QString notInstalled
    = QStringLiteral("The update could not be installed. Halvorn keeps running the version you have.");

} // namespace

// What one transfer received so far.
struct FeedUpdater::Fetch
{
    QByteArray body;
    qint64 received = 0;
    bool refused = false;
};

FeedUpdater::FeedUpdater(Setup setup, QObject *parent)
    : Updater(parent)
    , m_setup(std::move(setup))
{
    if (!m_setup.relaunch) {
        m_setup.relaunch = [program = QString(m_setup.bundle + QStringLiteral("/bin/halvorn"))] {
            QProcess::startDetached(program, {});
        };
    }
}

FeedUpdater::~FeedUpdater() = default;

bool FeedUpdater::start()
{
    if (m_started || !m_delegate || !m_delegate->feedAddress() || m_delegate->publicKey().size() != 32
        || !m_setup.clock || !m_setup.network) {
        return false;
    }
    load();
    m_started = true;
    Q_EMIT canCheckChanged(canCheck());
    Q_EMIT automaticChecksChanged(m_automaticChecks);
    Q_EMIT automaticDownloadsChanged(m_automaticDownloads);
    Q_EMIT lastCheckedChanged(m_lastChecked);
    schedule();
    return true;
}

void FeedUpdater::load()
{
    QFile file(m_setup.settingsFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QJsonObject settings = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    m_automaticChecks = settings.value(QStringLiteral("automaticChecks")).toBool(true);
    m_automaticDownloads = settings.value(QStringLiteral("automaticDownloads")).toBool(false);
    const QDateTime last = QDateTime::fromString(settings.value(QStringLiteral("lastCheck")).toString(), Qt::ISODate);
    m_lastChecked = last.isValid() ? last : QDateTime();
}

void FeedUpdater::save() const
{
    QJsonObject settings {
        { QStringLiteral("automaticChecks"), m_automaticChecks },
        { QStringLiteral("automaticDownloads"), m_automaticDownloads },
    };
    if (m_lastChecked.isValid()) {
        settings.insert(QStringLiteral("lastCheck"), m_lastChecked.toUTC().toString(Qt::ISODate));
    }
    try {
        AtomicFile::makeFolders(QFileInfo(m_setup.settingsFile).path());
        AtomicFile::write(m_setup.settingsFile, QJsonDocument(settings).toJson(QJsonDocument::Indented));
    } catch (const DomainError &error) {
        qCWarning(lcUpdates) << "The update settings could not be saved:" << error.what();
    }
}

void FeedUpdater::schedule()
{
    m_nextCheck.reset();
    if (!m_started || !m_automaticChecks) {
        return;
    }
    // One timer to the next daily check, so an idle program wakes for nothing in between.
    const QDateTime now = m_setup.clock->now();
    // A copy that never checked waits a while first, so starting it costs nothing on the network.
    const QDateTime due = m_lastChecked.isValid() ? m_lastChecked.addSecs(std::chrono::seconds(checkInterval).count())
                                                  : now.addSecs(std::chrono::seconds(firstCheckDelay).count());
    const qint64 wait = std::max<qint64>(now.msecsTo(due), 60'000);
    m_nextCheck = m_setup.clock->schedule(std::chrono::milliseconds(wait), [this] {
        m_nextCheck.reset();
        if (!m_busy) {
            check(false);
        } else {
            schedule();
        }
    });
}

void FeedUpdater::setAutomaticChecks(bool on)
{
    if (on != m_automaticChecks) {
        m_automaticChecks = on;
        save();
        schedule();
        Q_EMIT automaticChecksChanged(on);
    }
}

void FeedUpdater::setAutomaticDownloads(bool on)
{
    if (on != m_automaticDownloads) {
        m_automaticDownloads = on;
        save();
        Q_EMIT automaticDownloadsChanged(on);
    }
}

void FeedUpdater::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        Q_EMIT canCheckChanged(canCheck());
    }
}

void FeedUpdater::checkForUpdates()
{
    if (canCheck()) {
        check(true);
    }
}

QCoro::Task<> FeedUpdater::check(bool userInitiated)
{
    const QPointer<FeedUpdater> self(this);
    const std::optional<QUrl> feed = m_delegate ? m_delegate->feedAddress() : std::nullopt;
    if (!feed) {
        co_return;
    }
    setBusy(true);
    const QByteArray key = m_delegate->publicKey();
    QUrl signatureAddress = *feed;
    signatureAddress.setPath(feed->path() + QStringLiteral(".sig"));
    auto documentTask = fetch(*feed, UpdateFeed::largestFeed, nullptr, 0);
    const std::optional<QByteArray> document = co_await documentTask;
    if (!self || !m_delegate) {
        co_return;
    }
    std::optional<QByteArray> signature;
    if (document) {
        auto signatureTask = fetch(signatureAddress, UpdateFeed::largestSignature, nullptr, 0);
        signature = co_await signatureTask;
        if (!self || !m_delegate) {
            co_return;
        }
    }
    setBusy(false);
    if (!document || !signature) {
        if (userInitiated) {
            Q_EMIT failed(unreachable);
        }
        schedule();
        co_return;
    }
    const std::optional<QByteArray> signatureBytes = StrictBase64::decode(signature->trimmed());
    const std::optional<QList<UpdateItem>> items
        = signatureBytes && UpdateFeed::verify(*document, *signatureBytes, key) ? UpdateFeed::parse(*document, *feed)
                                                                                : std::nullopt;
    m_lastChecked = m_setup.clock->now();
    save();
    Q_EMIT lastCheckedChanged(m_lastChecked);
    schedule();
    if (!items) {
        // A feed that fails its signature offers nothing.
        if (userInitiated) {
            Q_EMIT failed(unverified);
        }
        co_return;
    }
    const std::optional<qsizetype> best = m_delegate->bestItem(*items);
    if (!best) {
        m_offer.reset();
        if (userInitiated) {
            Q_EMIT upToDate();
        }
        co_return;
    }
    m_offer = items->at(*best);
    if (m_automaticDownloads && !userInitiated) {
        installUpdate();
        co_return;
    }
    Q_EMIT updateFound(m_offer->shortVersion.isEmpty() ? m_offer->version : m_offer->shortVersion);
}

void FeedUpdater::postpone()
{
    m_offer.reset();
}

void FeedUpdater::installUpdate()
{
    if (!m_offer || m_busy) {
        return;
    }
    UpdateItem item = *m_offer;
    m_offer.reset();
    install(std::move(item));
}

void FeedUpdater::take(QNetworkReply &reply, Fetch &transfer, qint64 largest, QFile *sink)
{
    const QByteArray chunk = reply.read(largest + 1 - transfer.received);
    transfer.received += chunk.size();
    if (transfer.received > largest || reply.bytesAvailable() > 0) {
        transfer.refused = true;
        reply.abort();
        return;
    }
    if (sink) {
        transfer.refused = transfer.refused || sink->write(chunk) != chunk.size();
    } else {
        transfer.body += chunk;
    }
}

QCoro::Task<std::optional<QByteArray>> FeedUpdater::fetch(QUrl url, qint64 largest, QFile *sink, qint64 exactLength)
{
    QNetworkRequest request(url);
    // A redirect is an answer, and not a good one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    const QPointer<QNetworkReply> reply = m_setup.network->get(request);
    const auto transfer = std::make_shared<Fetch>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, largest, sink] {
        if (!transfer->refused && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            take(*reply, *transfer, largest, sink);
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, largest] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > largest) {
            transfer->refused = true;
            reply->abort();
        }
    });
    const auto allowance = sink ? std::chrono::duration_cast<std::chrono::milliseconds>(archiveTimeout)
                                : std::chrono::duration_cast<std::chrono::milliseconds>(transferTimeout);
    const std::unique_ptr<ScheduledWork> deadline = m_setup.clock->schedule(allowance, [reply] {
        if (reply) {
            reply->abort();
        }
    });
    if (!reply->isFinished()) {
        co_await qCoro(reply.data(), &QNetworkReply::finished);
    }
    if (!reply) {
        co_return std::nullopt;
    }
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!transfer->refused && reply->error() == QNetworkReply::NoError && status.toInt() == 200) {
        take(*reply, *transfer, largest, sink);
    }
    if (transfer->refused || reply->error() != QNetworkReply::NoError || status.toInt() != 200
        || (exactLength > 0 && transfer->received != exactLength)) {
        co_return std::nullopt;
    }
    co_return transfer->body;
}

QCoro::Task<> FeedUpdater::install(UpdateItem item)
{
    const QPointer<FeedUpdater> self(this);
    setBusy(true);
    // An owner-only folder beside the installation, on the same file system, so the swap is
    // two renames.
    const QString parent = QFileInfo(m_setup.bundle).absolutePath();
    auto staging = std::make_shared<QTemporaryDir>(parent + QStringLiteral("/.halvorn-update-XXXXXX"));
    if (!staging->isValid()) {
        setBusy(false);
        Q_EMIT failed(notInstalled);
        co_return;
    }
    const QString archivePath = staging->filePath(QStringLiteral("update.tar.xz"));
    auto archive = std::make_shared<QFile>(archivePath);
    if (!archive->open(QIODevice::WriteOnly)) {
        setBusy(false);
        Q_EMIT failed(notInstalled);
        co_return;
    }
    auto download = fetch(item.archive, item.length, archive.get(), item.length);
    const std::optional<QByteArray> fetched = co_await download;
    if (!self || !m_delegate) {
        co_return;
    }
    archive->close();
    if (!fetched) {
        setBusy(false);
        Q_EMIT failed(damagedUpdate);
        co_return;
    }
    const std::optional<QString> failure = replace(archivePath, *staging, item);
    setBusy(false);
    if (failure) {
        Q_EMIT failed(*failure);
    }
}

std::optional<QString> FeedUpdater::replace(const QString &archivePath, QTemporaryDir &stagingFolder,
                                            const UpdateItem &item)
{
    const QString staging = stagingFolder.path();
    // Verified before a byte of it is unpacked.
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly) || archive.size() != item.length) {
        return damagedUpdate;
    }
    const uchar *bytes = archive.map(0, archive.size());
    const bool genuine = bytes
        && UpdateFeed::verify(QByteArrayView(reinterpret_cast<const char *>(bytes), archive.size()), item.signature,
                              m_delegate->publicKey());
    archive.close();
    if (!genuine) {
        return damagedUpdate;
    }
    // Asked again: the offer may have been made for an older build of this program.
    if (UpdateEligibility::buildNumber(item.version) <= m_delegate->currentBuild()) {
        return notInstalled;
    }
    const QString unpacked = staging + QStringLiteral("/new");
    if (!QDir().mkpath(unpacked) || !QFile::setPermissions(unpacked, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                         | QFileDevice::ExeOwner)) {
        return notInstalled;
    }
    const UpdateArchive *unpacker = UpdateArchive::load();
    if (!unpacker) {
        return notInstalled;
    }
    const std::atomic<bool> never { false };
    if (const std::optional<QString> refused = unpacker->unpack(archivePath, unpacked, {}, never)) {
        qCWarning(lcUpdates) << "An update was refused:" << *refused;
        return damagedUpdate;
    }
    const QFileInfo program(unpacked + QStringLiteral("/bin/halvorn"));
    if (!program.isFile() || program.isSymLink() || !program.isExecutable()) {
        return damagedUpdate;
    }
    // The installation folder keeps its owner's usual permissions, not the staging folder's.
    QFile::setPermissions(unpacked, QFile::permissions(m_setup.bundle));

    m_delegate->willInstall();
    const QString bundle = QDir::cleanPath(QFileInfo(m_setup.bundle).absoluteFilePath());
    const QString old = staging + QStringLiteral("/old");
    bool replaced = false;
    if (std::rename(QFile::encodeName(bundle).constData(), QFile::encodeName(old).constData()) == 0) {
        replaced = std::rename(QFile::encodeName(unpacked).constData(), QFile::encodeName(bundle).constData()) == 0;
        // The old installation goes back, and starts again: the dock was already handed back.
        // Should even that fail, the staging folder is kept, as it holds the only copy.
        if (!replaced
            && std::rename(QFile::encodeName(old).constData(), QFile::encodeName(bundle).constData()) != 0) {
            stagingFolder.setAutoRemove(false);
            qCWarning(lcUpdates) << "The previous installation could not be put back; it is in" << old;
        }
    }
    m_setup.relaunch();
    return replaced ? std::nullopt : std::optional(notInstalled);
}
