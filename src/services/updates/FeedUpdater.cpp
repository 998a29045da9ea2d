/*
 * Looks for a newer release in a signed feed, offers it, and replaces the installation with it
 * when asked. schedule() keeps one timer for the next check(), which fetches the feed and its
 * signature and leaves its find in m_offer; installUpdate() moves that into install().
 * Downloading, verifying and unpacking run on the single thread of m_worker, which reports
 * progress through queued calls and watches m_stop. The coroutines resume on this object's thread
 * and look after each wait whether the object and its delegate still exist. m_busy marks a check
 * or an installation under way.
 */
#include "services/updates/FeedUpdater.h"

#include "model/common/AtomicFile.h"
#include "model/common/BoundedFile.h"
#include "model/common/DomainError.h"
#include "model/common/StrictBase64.h"
#include "platform/Clock.h"
#include "services/ServicesLog.h"
#include "services/updates/UpdateArchive.h"
#include "services/updates/UpdateConfiguration.h"
#include "services/updates/UpdateEligibility.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrentRun>
#include <cstdio>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace {

const QString unreachable
    = QStringLiteral("Halvorn could not reach the update server. Check your connection and try again.");
const QString unverified = QStringLiteral("The update feed could not be verified.");
const QString damagedUpdate
    = QStringLiteral("The update did not arrive intact and was not installed. Try again later.");
const QString notInstalled
    = QStringLiteral("The update could not be installed. Halvorn keeps running the version you have.");

QString displayed(const UpdateItem &item)
{
    return item.shortVersion.isEmpty() ? item.version : item.shortVersion;
}

// On the updater's thread: the archive's signature, then its contents unpacked into `unpacked`.
// The sentence of what failed, or none.
std::optional<QString> prepare(const QString &archivePath, const QString &unpacked, const UpdateItem &item,
                               const QByteArray &key, const UpdateArchive::Progress &progress,
                               const std::atomic<bool> &stop)
{
    // Verified before a byte of it is unpacked.
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly) || archive.size() != item.length) {
        return damagedUpdate;
    }
    // Mapped rather than read, so verifying takes no second copy of the archive in memory. A
    // mapping that fails gives null and counts as not genuine.
    const uchar *bytes = archive.map(0, archive.size());
    const bool genuine = bytes
        && UpdateFeed::verify(QByteArrayView(reinterpret_cast<const char *>(bytes), archive.size()),
                              item.signature, key);
    archive.close();
    if (!genuine) {
        return damagedUpdate;
    }
    // Closed to other users while it fills; install() gives it the installation's permissions just
    // before the swap.
    if (!QDir().mkpath(unpacked)
        || !QFile::setPermissions(unpacked,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        return notInstalled;
    }
    const UpdateArchive *unpacker = UpdateArchive::load();
    // The archive has proved genuine by now, so the sentence blames the installation and not the
    // download.
    if (!unpacker) {
        return notInstalled;
    }
    // The signature holds, so what is refused from here on came that way from the maker.
    if (const std::optional<QString> refused = unpacker->unpack(archivePath, unpacked, progress, stop)) {
        qCWarning(lcUpdates) << "An update was refused:" << *refused;
        return refused;
    }
    const QFileInfo program(unpacked + QStringLiteral("/bin/halvorn"));
    // isFile() follows links, so a link at bin/halvorn that points to some other file would pass
    // without the separate test for links.
    if (!program.isFile() || program.isSymLink() || !program.isExecutable()) {
        return QStringLiteral("The update was not installed because it holds no program to start "
                              "(bin/halvorn); download the latest version from %1.")
            .arg(UpdateConfiguration::makerHost);
    }
    return std::nullopt;
}

// Puts the unpacked update in the installation's place with two renames; false when it did not
// take it. The old installation then goes back, and starts again: the dock was already handed
// back. Should even that fail, the staging folder is kept, as it holds the only copy.
bool swapIn(const QString &bundle, const QString &unpacked, const QString &old, QTemporaryDir &staging)
{
    // `old` lies inside the staging folder, so after a successful swap the previous installation
    // is removed along with that folder.
    if (std::rename(QFile::encodeName(bundle).constData(), QFile::encodeName(old).constData()) != 0) {
        return false;
    }
    if (std::rename(QFile::encodeName(unpacked).constData(), QFile::encodeName(bundle).constData()) == 0) {
        return true;
    }
    if (std::rename(QFile::encodeName(old).constData(), QFile::encodeName(bundle).constData()) != 0) {
        staging.setAutoRemove(false);
        qCWarning(lcUpdates) << "The previous installation could not be put back; it is in" << old;
    }
    return false;
}

} // namespace

// What one transfer received so far.
struct FeedUpdater::Fetch
{
    // Stays empty when the pieces go to a file.
    QByteArray body;
    // Where each piece is read to: the same pages every time, however much arrives.
    QByteArray piece = QByteArray(256 * 1024, Qt::Uninitialized);
    // Counts bytes for both targets, as the limit and the exact length are checked against it.
    qint64 received = 0;
    // Set when the announced length or the counted bytes pass the limit. It has to be remembered,
    // because the abort() that follows leaves a network error that would otherwise read as an
    // unreachable server.
    bool tooLarge = false;
    // A piece could not be written whole. The transfer still runs to its end and is then reported
    // as incomplete.
    bool unwritten = false;
};

FeedUpdater::FeedUpdater(Setup setup, QObject *parent)
    : Updater(parent)
    , m_setup(std::move(setup))
{
    if (!m_setup.relaunch) {
        // The path is copied now, and the program is started detached so that it outlives this
        // one.
        m_setup.relaunch = [program = QString(m_setup.bundle + QStringLiteral("/bin/halvorn"))] {
            QProcess::startDetached(program, {});
        };
    }
    // One thread keeps the work in order: a folder handed to discard() is removed after the work
    // queued before it.
    m_worker.setMaxThreadCount(1);
}

FeedUpdater::~FeedUpdater()
{
    // Set before the wait: a running download looks at it every 250 ms and aborts, where it could
    // otherwise hold up the end for the whole archive allowance. The wait itself is needed because
    // the work holds pointers to this object and to m_stop.
    m_stop = true;
    m_worker.waitForDone();
}

bool FeedUpdater::start()
{
    // A refused start leaves m_started false, so it can be tried again once the delegate or the
    // setup is complete.
    if (m_started || !m_delegate || !m_delegate->feedAddress() || m_delegate->publicKey().size() != 32
        || !m_setup.clock || !m_setup.network) {
        return false;
    }
    // The settings come first, since schedule() works from them, and m_started before schedule(),
    // which otherwise returns without a timer. The signals tell listeners the loaded values, which
    // may differ from the defaults they have seen.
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
    // Read as the program starts: a FIFO or a device at its place must not hold it up. Whatever
    // cannot be read leaves the defaults.
    const BoundedFile::Result file = BoundedFile::read(m_setup.settingsFile, 64 * 1024);
    if (!file) {
        return;
    }
    // Bytes that are no JSON object give an empty one, so each value falls back by itself: checks
    // on, downloads off, never checked.
    const QJsonObject settings = QJsonDocument::fromJson(file.bytes).object();
    m_automaticChecks = settings.value(QStringLiteral("automaticChecks")).toBool(true);
    m_automaticDownloads = settings.value(QStringLiteral("automaticDownloads")).toBool(false);
    const QDateTime last
        = QDateTime::fromString(settings.value(QStringLiteral("lastCheck")).toString(), Qt::ISODate);
    m_lastChecked = last.isValid() ? last : QDateTime();
}

void FeedUpdater::save() const
{
    QJsonObject settings {
        { QStringLiteral("automaticChecks"), m_automaticChecks },
        { QStringLiteral("automaticDownloads"), m_automaticDownloads },
    };
    if (m_lastChecked.isValid()) {
        // Written in UTC, so a change of time zone between two runs does not move the next check.
        settings.insert(QStringLiteral("lastCheck"), m_lastChecked.toUTC().toString(Qt::ISODate));
    }
    try {
        AtomicFile::makeFolders(QFileInfo(m_setup.settingsFile).path());
        AtomicFile::write(m_setup.settingsFile, QJsonDocument(settings).toJson(QJsonDocument::Indented));
    } catch (const DomainError &error) {
        // The choice still holds for this run; only the next start would not know of it.
        qCWarning(lcUpdates) << "The update settings could not be saved:" << error.what();
    }
}

void FeedUpdater::schedule()
{
    // The earlier timer goes first, also when checks have just been turned off and no new one
    // follows.
    m_nextCheck.reset();
    if (!m_started || !m_automaticChecks) {
        return;
    }
    // One timer to the next daily check, so an idle program wakes for nothing in between.
    const QDateTime now = m_setup.clock->now();
    // A copy that never checked waits a while first, so starting it costs nothing on the network.
    const QDateTime due = m_lastChecked.isValid()
        ? m_lastChecked.addSecs(std::chrono::seconds(checkInterval).count())
        : now.addSecs(std::chrono::seconds(firstCheckDelay).count());
    // A check that is due waits a minute at least; one that failed is tried again after two
    // minutes, then twice as long after each further failure, so an unreachable server soon
    // wakes the program only once an hour.
    const std::chrono::milliseconds retry = leastWait * (1 << std::min(m_failures, 12));
    // An overdue check makes msecsTo() negative, so the retry wait wins: leastWait once with no
    // failure, 8 times after three, and longestRetry at most. The shift stops at 12, a factor of
    // 4096, so a long row of failures cannot overflow it.
    const qint64 wait = std::max<qint64>(now.msecsTo(due),
                                         std::min(retry, std::chrono::milliseconds(longestRetry)).count());
    m_nextCheck = m_setup.clock->schedule(std::chrono::milliseconds(wait), [this] {
        m_nextCheck.reset();
        if (!m_busy) {
            check(false);
        } else {
            // Something else is under way. The check is put off by another wait instead of being
            // dropped, which would end the daily checks until the next call of schedule().
            schedule();
        }
    });
}

void FeedUpdater::setAutomaticChecks(bool on)
{
    if (on != m_automaticChecks) {
        m_automaticChecks = on;
        save();
        // Serves both ways: turned on it sets the timer, turned off it only drops it.
        schedule();
        Q_EMIT automaticChecksChanged(on);
    }
}

void FeedUpdater::setAutomaticDownloads(bool on)
{
    if (on != m_automaticDownloads) {
        // Read at the end of a check, so turning it on does not start the download of an offer
        // already made.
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

QString FeedUpdater::feedFailure(Outcome outcome)
{
    switch (outcome) {
    case Outcome::refused:
        return QStringLiteral("The update server did not hand out the update feed. Try again later.");
    case Outcome::redirected:
        return QStringLiteral(
            "The update server sent Halvorn to another address, which it does not follow for "
            "updates. Try again later.");
    case Outcome::tooLarge:
        return QStringLiteral(
            "The update feed is larger than Halvorn reads, so it was not checked. Try again later.");
    // Named instead of left to a default, so a compiler can point out an outcome added later.
    case Outcome::received:
    case Outcome::unreachable:
    case Outcome::incomplete:
        break;
    }
    return unreachable;
}

QCoro::Task<> FeedUpdater::check(bool userInitiated)
{
    // This object may be destroyed during a wait, so `self` is tested after each one before any
    // member is touched.
    const QPointer<FeedUpdater> self(this);
    const std::optional<QUrl> feed = m_delegate ? m_delegate->feedAddress() : std::nullopt;
    if (!feed) {
        co_return;
    }
    setBusy(true);
    // Copied before the first wait, so the feed is held against the key that was current when the
    // check began.
    const QByteArray key = m_delegate->publicKey();
    QUrl signatureAddress = *feed;
    // The suffix goes on the path and not on the whole address: /updates/feed?x=1 gives
    // /updates/feed.sig?x=1.
    signatureAddress.setPath(feed->path() + QStringLiteral(".sig"));
    auto documentTask = fetch(*feed, UpdateFeed::largestFeed);
    const Fetched document = co_await documentTask;
    if (!self || !m_delegate) {
        co_return;
    }
    // Starts with the feed's own outcome, so the one test below covers both transfers, and no
    // signature is fetched for a feed that did not arrive.
    Fetched signature { {}, document.outcome };
    if (document.outcome == Outcome::received) {
        auto signatureTask = fetch(signatureAddress, UpdateFeed::largestSignature);
        signature = co_await signatureTask;
        if (!self || !m_delegate) {
            co_return;
        }
    }
    // Must come before the results are handled: installUpdate() below does nothing while m_busy is
    // set.
    setBusy(false);
    if (signature.outcome != Outcome::received) {
        // m_lastChecked stays as it was, so the check remains due and schedule() spaces the tries
        // by the number of failures.
        ++m_failures;
        if (userInitiated) {
            Q_EMIT failed(feedFailure(signature.outcome));
        }
        schedule();
        co_return;
    }
    // Both files arrived, which ends the row of failures even if the signature turns out wrong.
    // Such a feed counts as a check made and is looked at again after the usual interval, not
    // within minutes.
    m_failures = 0;
    const std::optional<QByteArray> signatureBytes = StrictBase64::decode(signature.body.trimmed());
    // The signature covers the feed's raw bytes, and parse() runs only after it holds: a signature
    // that cannot be decoded or does not match leaves `items` empty without the feed being parsed.
    // Trimming takes off the line end a text file usually has.
    const std::optional<QList<UpdateItem>> items
        = signatureBytes && UpdateFeed::verify(document.body, *signatureBytes, key)
        ? UpdateFeed::parse(document.body, *feed)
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
    // An offer from an earlier check goes even if nothing replaces it, so an item the feed no
    // longer favours cannot be installed. The returns above, for a feed that did not arrive or
    // verify, leave it standing.
    m_offer.reset();
    if (!best) {
        if (userInitiated) {
            Q_EMIT upToDate();
        }
        co_return;
    }
    const UpdateItem &item = items->at(*best);
    if (item.length > UpdateFeed::largestArchive) {
        // Newer, but not something to download on the side.
        if (userInitiated) {
            Q_EMIT failed(
                QStringLiteral("Halvorn %1 is available, but it is larger than the %2 MB Halvorn downloads "
                               "by itself. Download it from %3.")
                    .arg(displayed(item))
                    .arg(UpdateFeed::largestArchive / (1024 * 1024))
                    .arg(UpdateConfiguration::makerHost));
        }
        co_return;
    }
    m_offer = item;
    // Only a check nobody asked for goes straight on to install; a user who asked is shown the
    // find first.
    if (m_automaticDownloads && !userInitiated) {
        installUpdate();
        co_return;
    }
    Q_EMIT updateFound(displayed(*m_offer));
}

void FeedUpdater::postpone()
{
    // Nothing is noted about the version, so the next check may offer it again.
    m_offer.reset();
}

void FeedUpdater::installUpdate()
{
    if (!m_offer || m_busy) {
        return;
    }
    // Taken out of m_offer before the work starts, so a second call finds nothing to install.
    // After a failure a new check has to make the offer again.
    UpdateItem item = *m_offer;
    m_offer.reset();
    install(std::move(item));
}

QNetworkRequest FeedUpdater::request(const QUrl &url)
{
    QNetworkRequest request(url);
    // A redirect is an answer, and not a good one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Cookies the server sends are not kept, and the next line has each request answered by the
    // server instead of a cache, which could hold a feed and a signature of different age.
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

void FeedUpdater::follow(QNetworkReply *reply, const std::shared_ptr<Fetch> &transfer, qint64 largest,
                         QFile *sink, const std::function<void(qint64)> &received)
{
    // What is not taken yet waits in the network's own thread, a megabyte at most.
    reply->setReadBufferSize(1024 * 1024);
    // Only the body of a 200 answer is taken, so an error page neither lands in the archive file
    // nor counts towards the limit. The reply is the connection's context, so the handler goes
    // away with it.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, largest, sink, received] {
        if (!transfer->tooLarge
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            take(*reply, *transfer, largest, sink);
            if (received) {
                received(transfer->received);
            }
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, largest] {
        // Turns down an oversized answer before its body is read. The header may be missing or too
        // low, so take() counts the bytes all the same.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > largest
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            transfer->tooLarge = true;
            reply->abort();
        }
    });
}

void FeedUpdater::take(QNetworkReply &reply, Fetch &transfer, qint64 largest, QFile *sink)
{
    // What has arrived, a piece at a time: a read never asks for more than is there.
    while (reply.bytesAvailable() > 0) {
        // One byte past the limit is allowed for, which tells a full body from one that is too
        // long. With a limit of 100 and 100 received, 5 waiting bytes give a read of 1; the count
        // reaches 101 and the transfer is aborted.
        const qint64 wanted = std::min(
            { reply.bytesAvailable(), largest + 1 - transfer.received, qint64(transfer.piece.size()) });
        const qint64 read = reply.read(transfer.piece.data(), wanted);
        // Without this a read that yields nothing would keep the loop turning, as bytesAvailable()
        // would not go down.
        if (read <= 0) {
            return;
        }
        transfer.received += read;
        if (transfer.received > largest) {
            transfer.tooLarge = true;
            reply.abort();
            return;
        }
        if (sink) {
            // After a failed write no further piece is written, so the file is not continued past
            // a gap, but reading goes on until the transfer ends.
            transfer.unwritten = transfer.unwritten || sink->write(transfer.piece.constData(), read) != read;
        } else {
            transfer.body.append(transfer.piece.constData(), read);
        }
    }
}

FeedUpdater::Outcome FeedUpdater::outcome(QNetworkReply &reply, Fetch &transfer, qint64 largest, QFile *sink,
                                          qint64 exactLength)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The transfer can finish with bytes still in the reply's buffer, so the rest is taken before
    // anything is judged.
    if (!transfer.tooLarge && reply.error() == QNetworkReply::NoError && status == 200) {
        take(reply, transfer, largest, sink);
    }
    if (transfer.tooLarge) {
        return Outcome::tooLarge;
    }
    // The status is looked at before error(), because Qt reports an HTTP status such as 404 as a
    // network error too, and a server that refused would pass for one that could not be reached.
    if (status >= 300 && status < 400) {
        return Outcome::redirected;
    }
    if (status != 0 && status != 200) {
        return Outcome::refused;
    }
    // Covers a status of 0, where no HTTP answer came, and a 200 answer that broke off or was
    // aborted at its deadline.
    if (reply.error() != QNetworkReply::NoError || status != 200) {
        return Outcome::unreachable;
    }
    // An exactLength of 0 sets no length, as for the feed and its signature.
    if (transfer.unwritten || (exactLength > 0 && transfer.received != exactLength)) {
        return Outcome::incomplete;
    }
    return Outcome::received;
}

QCoro::Task<FeedUpdater::Fetched> FeedUpdater::fetch(QUrl url, qint64 largest)
{
    // Held weakly, because the reply belongs to the network manager and may go with it during the
    // wait.
    const QPointer<QNetworkReply> reply = m_setup.network->get(request(url));
    const auto transfer = std::make_shared<Fetch>();
    follow(reply, transfer, largest, nullptr, {});
    // Limits the transfer as a whole, so a server that trickles bytes cannot stretch it. abort()
    // makes the reply emit finished(), which wakes the wait below.
    const std::unique_ptr<ScheduledWork> deadline = m_setup.clock->schedule(
        std::chrono::duration_cast<std::chrono::milliseconds>(transferTimeout), [reply] {
            if (reply) {
                reply->abort();
            }
        });
    // A reply that has already finished does not emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished()) {
        co_await qCoro(reply.data(), &QNetworkReply::finished);
    }
    if (!reply) {
        co_return Fetched {};
    }
    // Deletion waits for the event loop, so the reply can still be read on the next line.
    reply->deleteLater();
    const Outcome result = outcome(*reply, *transfer, largest, nullptr, 0);
    co_return Fetched { result == Outcome::received ? transfer->body : QByteArray(), result };
}

FeedUpdater::Outcome FeedUpdater::download(const UpdateItem &item, const QString &path,
                                           const std::function<void(qint64)> &received,
                                           const std::atomic<bool> &stop)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Outcome::incomplete;
    }
    // A network manager may be used only on the thread it lives on, so the download makes its own
    // here instead of sharing the one in m_setup.
    QNetworkAccessManager network;
    // Declared after the file and the manager, so it is destroyed before them; its handlers write
    // to the file.
    const std::unique_ptr<QNetworkReply> reply(network.get(request(item.archive)));
    const auto transfer = std::make_shared<Fetch>();
    follow(reply.get(), transfer, item.length, &file, received);
    // A pool thread runs no event loop of its own, and neither the reply's signals nor the timer
    // would arrive without this one.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Looked at four times a second, and only while an archive arrives: whether the program is
    // ending or the archive's allowance is spent.
    const QDeadlineTimer allowance(std::chrono::duration_cast<std::chrono::milliseconds>(archiveTimeout));
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, reply.get(), [&reply, &stop, &allowance] {
        if (stop || allowance.hasExpired()) {
            reply->abort();
        }
    });
    watch.start(250);
    if (!reply->isFinished()) {
        loop.exec();
    }
    // The feed's length is both the limit and the exact size, so an archive one byte longer is too
    // large and one a byte shorter is incomplete.
    Outcome result = outcome(*reply, *transfer, item.length, &file, item.length);
    // Buffered bytes may fail to reach the file only now, on a full disk for instance, and
    // prepare() opens it again by its path.
    if (!file.flush()) {
        result = Outcome::incomplete;
    }
    return result;
}

void FeedUpdater::discard(std::shared_ptr<QTemporaryDir> staging)
{
    // Dropping the last reference deletes the folder, possibly with a whole installation in it, so
    // that happens on the worker and not on the caller's thread. Callers move their pointer in so
    // that none is left behind.
    m_worker.start([staging = std::move(staging)]() mutable { staging.reset(); });
}

void FeedUpdater::giveUp(std::shared_ptr<QTemporaryDir> staging, const QString &sentence)
{
    if (staging) {
        discard(std::move(staging));
    }
    // Lowered before the failure is told, so a listener can start another check from its handler.
    setBusy(false);
    Q_EMIT failed(sentence);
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
        giveUp(nullptr, notInstalled);
        co_return;
    }
    const QString archivePath = staging->filePath(QStringLiteral("update.tar.xz"));
    const QString downloading = QStringLiteral("Downloading Halvorn %1…").arg(displayed(item));
    Q_EMIT installing(downloading, 0);
    // Called on the updater's thread; each whole percent is handed to this one.
    auto downloadedShown = std::make_shared<int>(0);
    const std::function<void(qint64)> downloaded
        = [this, downloading, downloadedShown, length = item.length](qint64 received) {
              // Limits the queued calls to about a hundred however many pieces arrive: 1,500,000
              // of 6,000,000 bytes is 25, and nothing more is sent until 26. The count starts at 0
              // because that figure has just been told.
              const int percent = int(received * 100 / length);
              if (percent != *downloadedShown) {
                  *downloadedShown = percent;
                  const double done = double(received) / double(length);
                  QMetaObject::invokeMethod(
                      this, [this, downloading, done] { Q_EMIT installing(downloading, done); },
                      Qt::QueuedConnection);
              }
          };
    auto transfer = QtConcurrent::run(&m_worker, [item, archivePath, downloaded, stop = &m_stop] {
        return download(item, archivePath, downloaded, *stop);
    });
    const Outcome fetched = co_await transfer;
    // Returning here destroys the last pointer to the staging folder, which removes the partial
    // download with it.
    if (!self || !m_delegate) {
        co_return;
    }
    if (fetched != Outcome::received) {
        giveUp(std::move(staging), damagedUpdate);
        co_return;
    }
    // Asked again: the offer may have been made for an older build of this program.
    if (UpdateEligibility::buildNumber(item.version) <= m_delegate->currentBuild()) {
        giveUp(std::move(staging), notInstalled);
        co_return;
    }

    const QString installingStep = QStringLiteral("Installing Halvorn %1…").arg(displayed(item));
    const QString unpacked = staging->filePath(QStringLiteral("new"));
    // Called on the updater's thread; each whole percent is handed to this one.
    auto unpackedShown = std::make_shared<int>(-1);
    UpdateArchive::Progress progress = [this, installingStep, unpackedShown](double done) {
        // The count starts at -1, so 0 percent is reported too and takes over from the -1 told as
        // the work begins.
        const int percent = int(done * 100);
        if (percent != *unpackedShown) {
            *unpackedShown = percent;
            QMetaObject::invokeMethod(
                this, [this, installingStep, done] { Q_EMIT installing(installingStep, done); },
                Qt::QueuedConnection);
        }
    };
    auto work = QtConcurrent::run(
        &m_worker,
        [archivePath, unpacked, item, key = m_delegate->publicKey(), progress = std::move(progress),
         stop = &m_stop] { return prepare(archivePath, unpacked, item, key, progress, *stop); });
    // Told once the work is under way, so nothing the window does holds it up.
    Q_EMIT installing(installingStep, -1);
    const std::optional<QString> failure = co_await work;
    if (!self || !m_delegate) {
        co_return;
    }
    if (failure) {
        giveUp(std::move(staging), *failure);
        co_return;
    }
    // The installation folder keeps its owner's usual permissions, not the staging folder's.
    QFile::setPermissions(unpacked, QFile::permissions(m_setup.bundle));

    // From here on the relaunch has to follow whatever the swap brings, so every step that can
    // call the update off comes before this line.
    m_delegate->willInstall();
    const QString bundle = QDir::cleanPath(QFileInfo(m_setup.bundle).absoluteFilePath());
    const QString old = staging->filePath(QStringLiteral("old"));
    const bool replaced = swapIn(bundle, unpacked, old, *staging);
    // Only after swapIn(), which takes the new installation out of this folder and leaves the old
    // one in it. If the old one could not be put back, auto-removal is off and the folder survives
    // this call.
    discard(std::move(staging));
    m_setup.relaunch();
    setBusy(false);
    // Told last, after the relaunch, when the object is free for another check.
    if (!replaced) {
        Q_EMIT failed(notInstalled);
    }
}
