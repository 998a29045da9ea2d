/*
 * Takes a cover address through the policy check, then down one of two paths: the network, driven
 * by reply signals, or a local file. Both meet in hand(), which decodes the bytes on the worker
 * and queues the answer back to the loader's thread. Each load begins with cancel(), so one
 * callback is held at a time, and the serial that cancel() moves on marks answers still queued
 * from an earlier load as stale.
 */
#include "services/media/ArtworkLoader.h"

#include "model/common/BoundedFile.h"
#include "model/common/DomainError.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "services/ServicesLog.h"
#include "services/connection/HTTPContract.h"
#include "services/connection/RemoteAPI.h"
#include "services/media/MediaWorker.h"

#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace Qt::StringLiterals;

namespace {

bool isPicture(const QByteArray &bytes)
{
    return !bytes.isEmpty() && !QImage::fromData(bytes).isNull();
}

// The file's bytes when it is a regular file that is not too large; empty otherwise. A player's
// file could be a FIFO or be swapped for one, so it is opened without waiting and checked as
// opened.
QByteArray readCover(const QString &path)
{
    BoundedFile::Result file = BoundedFile::read(path, ArtworkLoader::largest);
    return file ? std::move(file.bytes) : QByteArray();
}

} // namespace

ArtworkPolicy ArtworkPolicy::standard()
{
    return { { u"i.scdn.co"_s } };
}

bool ArtworkPolicy::allows(const QUrl &url) const
{
    if (!url.isValid() || !url.userInfo().isEmpty()) {
        return false;
    }
    if (url.scheme() == u"https"_s) {
        return hosts.contains(url.host());
    }
    return url.scheme() == u"file"_s && url.host().isEmpty() && QDir::isAbsolutePath(url.toLocalFile());
}

ArtworkLoader::ArtworkLoader(Clock &clock, MediaWorker &worker, ArtworkPolicy policy, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_worker(worker)
    , m_policy(std::move(policy))
{
}

ArtworkLoader::~ArtworkLoader()
{
    cancel();
}

void ArtworkLoader::load(const QUrl &url, std::function<void(const QByteArray &)> done)
{
    // Comes before the policy check, so a refused address still ends the previous load.
    cancel();
    if (!m_policy.allows(url)) {
        return;
    }
    m_done = std::move(done);
    if (url.scheme() == u"file"_s) {
        read(url);
    } else {
        fetch(url);
    }
}

void ArtworkLoader::cancel()
{
    // Work already posted to the worker is not withdrawn; the new serial makes hand() drop its
    // answer.
    ++m_serial;
    m_done = nullptr;
    m_timeout.reset();
    m_body.clear();
    if (m_reply) {
        // abort() emits finished() itself, so without disconnecting first finished() would run in
        // the middle of this.
        m_reply->disconnect(this);
        m_reply->abort();
        // received() may call this from the reply's own signal, so the reply must outlive the
        // call.
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void ArtworkLoader::fetch(const QUrl &url)
{
    ServiceRequest built;
    try {
        built = HTTPContract::request(url, std::nullopt, std::nullopt, false,
                                      { { u"Accept"_s, u"image/*"_s } });
    } catch (const DomainError &refusal) {
        qCDebug(lcMedia) << "Artwork address refused:" << refusal.message();
        m_done = nullptr;
        return;
    }
    // Nothing of the user's travels with a cover request.
    built.request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    ProbeCounters::bump(Probe::networkRequest);
    m_reply = RemoteAPI::session().get(built.request);
    connect(m_reply, &QNetworkReply::readyRead, this, &ArtworkLoader::received);
    connect(m_reply, &QNetworkReply::finished, this, &ArtworkLoader::finished);
    // One deadline for the whole transfer: arriving data does not extend it.
    m_timeout = m_clock.schedule(timeout, [this] { cancel(); });
}

void ArtworkLoader::received()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // Only a whole picture is of use: any other status, or more than the cap, ends the fetch.
    if (status.toInt() != 200 || (length.isValid() && length.toLongLong() > largest)) {
        cancel();
        return;
    }
    m_body += m_reply->readAll();
    // The length header may be absent, so the bytes actually received are counted too.
    if (m_body.size() > largest) {
        cancel();
    }
}

void ArtworkLoader::finished()
{
    const bool answered = m_reply->error() == QNetworkReply::NoError
        && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    if (answered) {
        m_body += m_reply->readAll();
    }
    QByteArray body = std::move(m_body);
    // The time limit ends with the transfer; decoding on the worker does not count towards it.
    // m_done stays set for hand() to use.
    m_timeout.reset();
    m_reply->deleteLater();
    m_reply = nullptr;
    if (!answered || body.size() > largest) {
        m_done = nullptr;
        return;
    }
    hand([body = std::move(body)] { return body; });
}

void ArtworkLoader::read(const QUrl &url)
{
    hand([path = url.toLocalFile()] { return readCover(path); });
}

void ArtworkLoader::hand(std::function<QByteArray()> bytes)
{
    const quint64 serial = m_serial;
    QPointer<ArtworkLoader> self(this);
    m_worker.post([self, serial, bytes = std::move(bytes)] {
        const QByteArray read = bytes();
        const bool picture = isPicture(read);
        // The worker stops before the loader goes, so the loader is there to be asked.
        QMetaObject::invokeMethod(
            self.data(),
            [self, serial, read, picture] {
                // If load A took serial 1 and load B then moved it to 2, A's answer still carries
                // 1 and is dropped.
                if (!self || serial != self->m_serial || !picture || !self->m_done) {
                    return;
                }
                // Emptied before the call, so that `done` may start another load without its new
                // callback being lost.
                const auto done = std::exchange(self->m_done, nullptr);
                done(read);
            },
            Qt::QueuedConnection);
    });
}
