/*
 * Makes one JSON request as a coroutine, checking for cancellation before the request is counted
 * and again before the result is handed over.
 */
#include "services/direct/DirectCall.h"

#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ServiceCall.h"

#include <qcoro/qcorosignal.h>

namespace DirectCall {

QCoro::Task<QJsonValue> json(QUrl url, std::optional<QString> token, std::optional<QJsonObject> body,
                             QMap<QString, QString> headers, DirectContext context)
{
    // The by-value context stays in the coroutine frame and keeps the owner, so a plain pointer is
    // enough across the wait.
    Cancellation *const cancellation = context.cancellation.get();
    if (cancellation) {
        cancellation->check();
    }
    ProbeCounters::bump(Probe::networkRequest);
    const ServiceRequest request = HTTPContract::request(url, token, body, true, headers);
    Clock &clock = context.clock ? *context.clock : Clock::system();
    const auto call = std::make_unique<ServiceCall>(request, clock, cancellation);
    // A call already finished may have emitted its signal, and waiting for it then would never
    // resume.
    if (!call->isFinished()) {
        auto finished = qCoro(call.get(), &ServiceCall::finished);
        co_await finished;
    }
    // A cancellation outranks whatever the call ended with, an answer at hand included.
    if (cancellation) {
        cancellation->check();
    }
    co_return call->result();
}

} // namespace DirectCall
