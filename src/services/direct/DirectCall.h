#pragma once

#include "services/connection/HTTPContract.h"
#include "services/direct/DirectContext.h"

#include <QJsonValue>
#include <qcoro/qcorotask.h>

// One request of a direct provider: the shared contract's call, which the context's
// cancellation aborts at once. A cancelled call reports the cancellation, never a sentence,
// whatever the transport was doing.
namespace DirectCall {

// Counts the request, builds it through the contract (its refusals pass through), sends it
// and checks the answer; checks for cancellation before the request is built and again once
// the answer is at hand. The credential travels as a bearer token.
QCoro::Task<QJsonValue> json(QUrl url, std::optional<QString> token, std::optional<QJsonObject> body,
                             QMap<QString, QString> headers, DirectContext context);

} // namespace DirectCall
