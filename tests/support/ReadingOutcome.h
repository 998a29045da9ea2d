#pragma once

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceHTTPError.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// How a reading ended: its value, or the sentence it failed with (with an HTTP failure's status
// and retry time), or that it was cancelled.
struct ReadingOutcome
{
    RemoteValue value;
    QString failure;
    int status = 0;
    std::optional<QDateTime> retryAt;
    bool cancelled = false;
};

// Waiting on a task that throws would never return: every way out is caught here.
inline QCoro::Task<ReadingOutcome> readingOutcome(QCoro::Task<RemoteValue> reading)
{
    ReadingOutcome outcome;
    try {
        outcome.value = co_await reading;
    } catch (const ServiceHTTPError &error) {
        outcome.status = error.status();
        outcome.retryAt = error.retryAt();
        outcome.failure = error.message();
    } catch (const DomainError &error) {
        outcome.failure = error.message();
    } catch (const TaskCancelled &) {
        outcome.cancelled = true;
    }
    co_return outcome;
}
