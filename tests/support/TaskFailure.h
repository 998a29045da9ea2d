#pragma once

#include "model/common/DomainError.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The sentence a task failed with; empty when it succeeded. Waiting on a task that throws would
// never return, so the failure is caught here.
inline QCoro::Task<QString> failureOf(QCoro::Task<> task)
{
    QString failure;
    try {
        co_await task;
    } catch (const DomainError &error) {
        failure = error.message();
    }
    co_return failure;
}
