/*
 * Turns a failed HTTP status into the one sentence shown for it, and keeps the status and retry
 * time beside that sentence for callers that want the raw values. The sentence is chosen once, at
 * construction, by the static description().
 */
#include "services/connection/ServiceHTTPError.h"

#include "model/time/ShortTime.h"

#include <QLocale>

// The base class is initialised before the members, so description() still reads retryAt whole;
// the move into m_retryAt comes after it.
ServiceHTTPError::ServiceHTTPError(int status, std::optional<QDateTime> retryAt)
    : DomainError(description(status, retryAt))
    , m_status(status)
    , m_retryAt(std::move(retryAt))
{
}

QString ServiceHTTPError::description(int status, const std::optional<QDateTime> &retryAt)
{
    if (status >= 300 && status <= 399) {
        return QStringLiteral("The service redirected this request. Update the connection address; "
                              "credentials were not forwarded.");
    }
    switch (status) {
    case 401:
        return QStringLiteral(
            "The service credential expired or was rejected. Reconnect in Connection Settings.");
    case 403:
        return QStringLiteral(
            "This credential cannot read the requested data. Check its scopes and your account plan.");
    case 404:
        return QStringLiteral(
            "The requested account or resource was not found. Check the connection fields.");
    case 429:
        // A missing or invalid time falls through to the general sentence below.
        if (retryAt && retryAt->isValid()) {
            // Only the time of day: the wait is capped at a day, and the user reads it in their
            // own clock.
            const QString time = ShortTime::text(retryAt->toLocalTime().time());
            return QStringLiteral("The service rate limit was reached. Retry after ") + time + u'.';
        }
        return QStringLiteral("The service rate limit was reached. Try again later.");
    default:
        break;
    }
    // A 503 is worded here with its number; a 418 matches nothing above and gets the last
    // sentence.
    if (status >= 500 && status <= 599) {
        return QStringLiteral("The service is temporarily unavailable (HTTP ") + QString::number(status)
            + QStringLiteral("). Try again later.");
    }
    return QStringLiteral("Service returned HTTP ") + QString::number(status)
        + QStringLiteral(". Check the connection settings.");
}
