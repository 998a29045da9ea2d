#include "services/connection/ServiceCall.h"

#include "model/common/DomainError.h"
#include "platform/Clock.h"
#include "services/ServicesLog.h"
#include "services/connection/Cancellation.h"
#include "services/connection/HostSlot.h"
#include "services/connection/RemoteAPI.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

DomainError tooLarge()
{
    return DomainError::invalid(QStringLiteral("Response is too large."));
}

DomainError unreachable()
{
    return DomainError::invalid(
        QStringLiteral("The service could not be reached. Check your connection and service address."));
}

// "The service did not respond within 20 seconds.", with the call's own limit.
DomainError timedOut(std::chrono::milliseconds limit)
{
    const double seconds = std::chrono::duration<double>(limit).count();
    const QString amount = QString::number(seconds, 'g', 6);
    return DomainError::invalid(
        QStringLiteral("The service did not respond within %1 %2.")
            .arg(amount, seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds")));
}

std::optional<int> statusOf(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return std::nullopt;
    }
    return status.toInt();
}

bool isSuccess(const std::optional<int> &status)
{
    return status && *status >= 200 && *status <= 299;
}

} // namespace

ServiceCall::ServiceCall(const ServiceRequest &request, Clock &clock, const Cancellation *cancellation,
                         std::chrono::milliseconds limit, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_limit(limit)
{
    // Sent once the host has a free place; the limit below covers that wait too.
    m_slot = std::make_unique<HostSlot>(request.request.url(), [this, request] { send(request); });
    // The limit covers the whole answer: a service that sends a byte now and then cannot keep
    // the call open, and one that sends much is refused by its size.
    m_timeout = m_clock.schedule(m_limit, [this] { fail(std::make_exception_ptr(timedOut(m_limit))); });
    if (cancellation) {
        const auto abandon = [this] { fail(std::make_exception_ptr(TaskCancelled())); };
        // Queued: whoever cancels, on whatever thread, is never re-entered by the call it ends.
        connect(cancellation, &Cancellation::cancelled, this, abandon, Qt::QueuedConnection);
        // Cancelled before the connection was made.
        if (cancellation->isCancelled()) {
            QMetaObject::invokeMethod(this, abandon, Qt::QueuedConnection);
        }
    }
}

ServiceCall::~ServiceCall()
{
    if (m_reply) {
        // Nothing may be reported for a call that is gone.
        m_reply->disconnect(this);
        abandon();
    }
}

void ServiceCall::send(const ServiceRequest &request)
{
    if (m_finished) {
        return;
    }
    m_reply = RemoteAPI::session().sendCustomRequest(request.request, request.method, request.body);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ServiceCall::headersArrived);
    connect(m_reply, &QNetworkReply::readyRead, this, &ServiceCall::bytesArrived);
    connect(m_reply, &QNetworkReply::finished, this, &ServiceCall::replyFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &ServiceCall::contentFailed);
}

void ServiceCall::abandon()
{
    m_reply->abort();
    // The place is given back once the aborted transfer is gone, not before.
    if (m_slot) {
        m_slot.release()->setParent(m_reply);
    }
    m_reply->deleteLater();
    m_reply = nullptr;
}

QJsonValue ServiceCall::result() const
{
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
    return m_result;
}

void ServiceCall::headersArrived()
{
    const std::optional<int> status = statusOf(*m_reply);
    if (!status) {
        return;
    }
    if (!isSuccess(status)) {
        // The body of a failed status is never looked at, so the call ends with its headers:
        // a service that keeps streaming after one cannot hold it open.
        finishWith(*status);
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // An announced size over the cap is refused before any of it is read.
    if (length.isValid() && length.toLongLong() > HTTPContract::largestAnswer) {
        fail(std::make_exception_ptr(tooLarge()));
    }
}

void ServiceCall::bytesArrived()
{
    const QByteArray chunk = m_reply->readAll();
    const std::optional<int> status = statusOf(*m_reply);
    if (status && !isSuccess(status)) {
        finishWith(*status);
        return;
    }
    m_body += chunk;
    if (m_body.size() > HTTPContract::largestAnswer) {
        fail(std::make_exception_ptr(tooLarge()));
    }
}

void ServiceCall::contentFailed(QNetworkReply::NetworkError error)
{
    // The session inflates a compressed answer before any of it is read, and gives up on one
    // that inflates far past what it came as ("Decompression failed") without always finishing
    // the reply. The service was reached: its answer is too large, as a large plain one is.
    if (error == QNetworkReply::UnknownContentError && m_reply->hasRawHeader("Content-Encoding")) {
        fail(std::make_exception_ptr(tooLarge()));
    }
}

void ServiceCall::replyFinished()
{
    if (m_finished) {
        return;
    }
    const std::optional<int> status = statusOf(*m_reply);
    if (status && !isSuccess(status)) {
        finishWith(*status);
        return;
    }
    m_body += m_reply->readAll();
    // Qt reports the failed statuses as errors too; those ended above. What is left is the
    // transport failing, also after a good status: an answer cut short (its length not
    // reached, the connection dropped) is not the service's answer.
    if (m_reply->error() != QNetworkReply::NoError) {
        qCDebug(lcConnection) << "A service request failed in transport:" << m_reply->error();
        switch (m_reply->error()) {
        case QNetworkReply::OperationCanceledError:
            fail(std::make_exception_ptr(TaskCancelled()));
            break;
        case QNetworkReply::TimeoutError:
            fail(std::make_exception_ptr(timedOut(m_limit)));
            break;
        default:
            fail(std::make_exception_ptr(unreachable()));
            break;
        }
        return;
    }
    finishWith(status);
}

void ServiceCall::finishWith(std::optional<int> status)
{
    try {
        ServiceAnswer answer;
        answer.status = status;
        if (m_reply->hasRawHeader("Retry-After")) {
            answer.retryAfter = QString::fromLatin1(m_reply->rawHeader("Retry-After"));
        }
        answer.body = m_body;
        m_result = HTTPContract::response(answer, m_clock.now());
        m_timeout.reset();
        m_finished = true;
        m_body.clear();
        m_reply->disconnect(this);
        if (m_reply->isFinished()) {
            m_reply->deleteLater();
            m_reply = nullptr;
            m_slot.reset();
        } else {
            // A failed status ends the call with its headers; the rest is not waited for.
            abandon();
        }
        Q_EMIT finished();
    } catch (...) {
        fail(std::current_exception());
    }
}

void ServiceCall::fail(std::exception_ptr failure)
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_failure = std::move(failure);
    m_timeout.reset();
    m_body.clear();
    if (m_reply) {
        m_reply->disconnect(this);
        abandon();
    } else {
        // Still waiting for its turn.
        m_slot.reset();
    }
    Q_EMIT finished();
}
