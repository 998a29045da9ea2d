#include "services/direct/DirectCall.h"

#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ServiceCall.h"

#include <qcoro/qcorosignal.h>

DirectCall::DirectCall(const ServiceRequest &request, Clock &clock, Cancellation *cancellation)
    : m_call(std::make_unique<ServiceCall>(request, clock))
{
    connect(m_call.get(), &ServiceCall::finished, this, &DirectCall::settled);
    if (cancellation) {
        // Queued: whoever cancels is never re-entered by the reader it stops.
        connect(cancellation, &Cancellation::cancelled, this, &DirectCall::abandon, Qt::QueuedConnection);
    }
}

DirectCall::~DirectCall() = default;

bool DirectCall::isSettled() const
{
    return m_cancelled || m_call->isFinished();
}

QJsonValue DirectCall::result() const
{
    if (m_cancelled) {
        throw TaskCancelled {};
    }
    return m_call->result();
}

void DirectCall::abandon()
{
    if (isSettled()) {
        return;
    }
    // The flag, not the transport's error, tells a cancellation from a failure: destroying the
    // call aborts the transfer and reports nothing.
    m_cancelled = true;
    m_call.reset();
    Q_EMIT settled();
}

QCoro::Task<QJsonValue> DirectCall::json(QUrl url, std::optional<QString> token,
                                         std::optional<QJsonObject> body, QMap<QString, QString> headers,
                                         DirectContext context)
{
    Cancellation *const cancellation = context.cancellation.get();
    if (cancellation) {
        cancellation->check();
    }
    ProbeCounters::bump(Probe::networkRequest);
    const ServiceRequest request = HTTPContract::request(url, token, body, true, headers);
    Clock &clock = context.clock ? *context.clock : Clock::system();
    const auto call = std::make_unique<DirectCall>(request, clock, cancellation);
    if (!call->isSettled()) {
        auto settling = qCoro(call.get(), &DirectCall::settled);
        co_await settling;
    }
    const QJsonValue answer = call->result();
    // An answer at hand does not outrun a cancellation that came with it.
    if (cancellation) {
        cancellation->check();
    }
    co_return answer;
}
