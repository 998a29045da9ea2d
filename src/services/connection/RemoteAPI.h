#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/HTTPContract.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceContext.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// The readings of remote widgets. Each call fails with a DomainError (or a ServiceHTTPError)
// whose sentence the store shows as the widget's failed value. Arguments are taken by value:
// the coroutines outlive their callers' frames.
namespace RemoteAPI {

// The session every service request of this thread goes through: no redirect followed, nothing
// cached, cookies kept only in memory. Made on first use; the main thread's lives as long as
// the application.
QNetworkAccessManager &session();

// One JSON request through the contract and the shared session: the request is built by
// HTTPContract::request (its refusals pass through), the answer checked by
// HTTPContract::response. Transport failures read "The service did not respond within 20
// seconds." or "The service could not be reached. Check your connection and service address.".
// Cancelled work sends nothing, aborts its request in flight, and ends with TaskCancelled. A
// request is given up after `limit` (the sentence then names that limit).
QCoro::Task<QJsonValue> json(QUrl url, std::optional<QString> token, std::optional<QJsonObject> body,
                             bool bearer, QMap<QString, QString> headers,
                             std::shared_ptr<Cancellation> cancellation = {},
                             std::chrono::milliseconds limit = HTTPContract::timeout);

// Throws TaskCancelled once the work was given up; without a cancellation, never.
void stopIfCancelled(const std::shared_ptr<Cancellation> &cancellation);

// The value of a connected widget from the reader that serves it (metricRoute): the value and
// the error of that reader unchanged.
QCoro::Task<RemoteValue> metric(DockWidget widget, ServiceContext context = {});

// The forecast of a named place, geocoded once per run; `fahrenheit` asks for Fahrenheit
// temperatures. Its two requests heed the context's cancellation and request limit.
QCoro::Task<RemoteValue> weather(QString city, bool fahrenheit, ServiceContext context = {});

// The five-day forecast at a coordinate in degrees, shown under the name `city`.
QCoro::Task<RemoteValue> forecast(double latitude, double longitude, QString city, bool fahrenheit,
                                  ServiceContext context = {});

} // namespace RemoteAPI
