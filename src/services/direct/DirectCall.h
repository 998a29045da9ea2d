#pragma once

#include "services/connection/HTTPContract.h"
#include "services/direct/DirectContext.h"

#include <QJsonValue>
#include <QObject>
#include <memory>
#include <qcoro/qcorotask.h>

class Clock;
class ServiceCall;

// One request of a direct provider in flight: the shared contract's call, which a cancellation
// aborts at once. A cancelled call reports the cancellation, never a sentence, whatever the
// transport was doing.
class DirectCall : public QObject
{
    Q_OBJECT

public:
    DirectCall(const ServiceRequest &request, Clock &clock, Cancellation *cancellation);
    ~DirectCall() override;

    bool isSettled() const;
    // Once settled: the answer's JSON; throws TaskCancelled for a cancelled call and otherwise
    // what the contract's call failed with.
    QJsonValue result() const;

    // Counts the request, builds it through the contract (its refusals pass through), sends it
    // and checks the answer; checks for cancellation before the request is built and again once
    // the answer is at hand. The credential travels as a bearer token.
    static QCoro::Task<QJsonValue> json(QUrl url, std::optional<QString> token,
                                        std::optional<QJsonObject> body, QMap<QString, QString> headers,
                                        DirectContext context);

Q_SIGNALS:
    void settled();

private:
    void abandon();

    std::unique_ptr<ServiceCall> m_call;
    bool m_cancelled = false;
};
