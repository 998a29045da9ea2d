#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

// A request as the contract built it: the network request with its headers, and the method
// and body to send.
struct ServiceRequest
{
    QNetworkRequest request;
    QByteArray method = QByteArrayLiteral("GET");
    QByteArray body;
};

// What came back from a service, as far as the contract looks at it.
struct ServiceAnswer
{
    // Absent when the answer was not an HTTP answer at all.
    std::optional<int> status;
    std::optional<QString> retryAfter;
    QByteArray body;
};

// The rules every request to a web service follows: HTTPS only, no credentials in the address,
// the same identifying headers, credentials only in "Authorization", no header that could
// split the request, a size cap on answers and one sentence for each kind of HTTP failure.
// Pure functions, safe on any thread.
namespace HTTPContract {

inline constexpr std::chrono::seconds timeout { 20 };
inline constexpr qint64 largestAnswer = 5'000'000;
inline constexpr qint64 retryCapSeconds = 86'400;
inline constexpr QLatin1StringView userAgent { "Halvorn/0.2" };

// Builds the request; throws DomainError for an address that is not HTTPS, has no host or
// carries a user name or password, and for a header (the credential's included) holding a
// line break. A body makes the request a POST of that JSON.
ServiceRequest request(const QUrl &url, const std::optional<QString> &token,
                       const std::optional<QJsonObject> &body, bool bearer,
                       const QMap<QString, QString> &headers);

// Checks an answer and returns its JSON (an object or an array). Throws DomainError for an
// answer that is not HTTP, is too large or is not JSON, and ServiceHTTPError for a status
// outside 200 to 299, in that order of checks.
QJsonValue response(const ServiceAnswer &answer, const QDateTime &now);

// The instant a Retry-After header allows the next attempt: seconds from now or an HTTP date,
// at most a day ahead, never before now. Absent when there is no readable header.
std::optional<QDateTime> retryDate(const std::optional<QString> &header, const QDateTime &now);

} // namespace HTTPContract
