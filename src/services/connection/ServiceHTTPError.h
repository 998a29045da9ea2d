#pragma once

#include "model/common/DomainError.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The answer of a service outside 200 to 299. Its description is one finished sentence
// chosen by status.
class ServiceHTTPError : public DomainError
{
public:
    ServiceHTTPError(int status, std::optional<QDateTime> retryAt);

    int status() const { return m_status; }
    // From the answer's Retry-After header, at most 24 hours ahead.
    std::optional<QDateTime> retryAt() const { return m_retryAt; }

    // The sentence for a status; a 429 names the retry time when there is one.
    static QString description(int status, const std::optional<QDateTime> &retryAt);

private:
    int m_status;
    std::optional<QDateTime> m_retryAt;
};
