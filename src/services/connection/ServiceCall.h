#pragma once

#include "services/connection/HTTPContract.h"

#include <QJsonValue>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class Cancellation;
class Clock;
class HostSlot;
class QNetworkAccessManager;
class ScheduledWork;

// One request to a web service in flight: sent through the thread's shared session once the
// host has a free place (HostSlot), no redirect followed, a failed status reported as soon as its
// headers arrive, the answer refused as soon as it grows past the contract's cap (also one that
// came compressed and inflates past it), an answer cut short by the transport refused too, and
// given up when the whole answer has not arrived within its limit (20 seconds unless the caller gives another). Destroying the call aborts the transfer
// and reports nothing, which is how a superseded or closed request is cancelled; a cancellation
// given to it aborts the transfer too and reports TaskCancelled.
class ServiceCall : public QObject
{
    Q_OBJECT

public:
    // Sends at once, or once the host has a free place again; `clock` times the time-out after
    // `limit`, waiting included. A `cancellation` (on any thread) ends the call from this call's
    // thread, as soon as its event loop gets to it.
    ServiceCall(const ServiceRequest &request, Clock &clock, const Cancellation *cancellation = nullptr,
                std::chrono::milliseconds limit = HTTPContract::timeout, QObject *parent = nullptr);
    ~ServiceCall() override;

    bool isFinished() const { return m_finished; }
    // Once finished: the answer's JSON. Throws what failed: a DomainError with the contract's
    // or the transport's sentence, a ServiceHTTPError, or TaskCancelled.
    QJsonValue result() const;

Q_SIGNALS:
    void finished();

private:
    void send(const ServiceRequest &request);
    // Aborts the transfer in flight; its place goes back once the transfer is gone.
    void abandon();
    void headersArrived();
    void bytesArrived();
    void replyFinished();
    void contentFailed(QNetworkReply::NetworkError error);
    // Checks the answer of the given status through the contract and reports its outcome.
    void finishWith(std::optional<int> status);
    void fail(std::exception_ptr failure);

    Clock &m_clock;
    const std::chrono::milliseconds m_limit;
    std::unique_ptr<HostSlot> m_slot;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<ScheduledWork> m_timeout;
    QByteArray m_body;
    QJsonValue m_result;
    std::exception_ptr m_failure;
    bool m_finished = false;
};
