#include "services/connection/HTTPContract.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "services/connection/ServiceHTTPError.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace HTTPContract {

namespace {

bool holdsLineBreak(const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool isHttpsWithoutCredentials(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
        && url.userName().isEmpty() && url.password().isEmpty();
}

} // namespace

ServiceRequest request(const QUrl &url, const std::optional<QString> &token,
                       const std::optional<QJsonObject> &body, bool bearer,
                       const QMap<QString, QString> &headers)
{
    if (!isHttpsWithoutCredentials(url)) {
        throw DomainError::invalid(QStringLiteral("Use an HTTPS URL without credentials in the address."));
    }
    ServiceRequest built;
    built.request = QNetworkRequest(url);
    // Redirects are answers: a credential never travels to where a service points.
    built.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                               QNetworkRequest::ManualRedirectPolicy);
    built.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    built.request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    built.request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    built.request.setRawHeader("Accept", "application/json");
    built.request.setRawHeader("User-Agent", QByteArray(userAgent.data(), userAgent.size()));

    QMap<QString, QString> fields = headers;
    if (token && !token->isEmpty()) {
        fields.insert(QStringLiteral("Authorization"), bearer ? QStringLiteral("Bearer ") + *token : *token);
    }
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        if (holdsLineBreak(field.key()) || holdsLineBreak(field.value())) {
            throw DomainError::invalid(QStringLiteral("A service credential contains a line break."));
        }
    }
    // Names compare without regard to case, so a caller's field replaces a default.
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        if (field.key() != QLatin1String("Authorization")) {
            built.request.setRawHeader(field.key().toUtf8(), field.value().toUtf8());
        }
    }
    // The credential goes last, so no spelling of the name in the caller's fields can win over it.
    if (fields.contains(QStringLiteral("Authorization"))) {
        built.request.setRawHeader("Authorization", fields.value(QStringLiteral("Authorization")).toUtf8());
    }
    if (body) {
        built.method = QByteArrayLiteral("POST");
        built.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        built.request.setRawHeader("Content-Type", "application/json");
    }
    return built;
}

QJsonValue response(const ServiceAnswer &answer, const QDateTime &now)
{
    if (!answer.status) {
        throw DomainError::invalid(QStringLiteral("The service returned an invalid response."));
    }
    const int status = *answer.status;
    if (status < 200 || status > 299) {
        throw ServiceHTTPError(status, retryDate(answer.retryAfter, now));
    }
    if (answer.body.size() > largestAnswer) {
        throw DomainError::invalid(QStringLiteral("Response is too large."));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &error);
    if (error.error != QJsonParseError::NoError || (!document.isObject() && !document.isArray())) {
        throw DomainError::invalid(QStringLiteral("The service returned an invalid JSON response."));
    }
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

std::optional<QDateTime> retryDate(const std::optional<QString> &header, const QDateTime &now)
{
    if (!header) {
        return std::nullopt;
    }
    const QString &text = *header;
    // The number reader takes no leading space; a trailing one leaves characters unread.
    if (const std::optional<double> seconds = parseLocaleFreeNumber(text)) {
        if (!std::isfinite(*seconds) || *seconds < 0) {
            return std::nullopt;
        }
        const double capped = std::min(*seconds, double(retryCapSeconds));
        return now.addMSecs(qint64(std::llround(capped * 1000)));
    }
    // "Sun, 06 Nov 1994 08:49:37 GMT": the zone name is checked as text, the rest read in English.
    if (!text.endsWith(QLatin1String(" GMT"))) {
        return std::nullopt;
    }
    // Day and time are read apart and put together in UTC: read as one, they would be a local
    // time first, and one inside a daylight-saving gap of the local zone would not exist.
    const QString stamp = text.chopped(4);
    const qsizetype space = stamp.lastIndexOf(u' ');
    const QDate day = QLocale::c().toDate(stamp.left(space), QStringLiteral("ddd, dd MMM yyyy"));
    const QTime time = QLocale::c().toTime(stamp.mid(space + 1), QStringLiteral("HH:mm:ss"));
    const QDateTime date(day, time, QTimeZone::utc());
    if (space < 0 || !date.isValid()) {
        return std::nullopt;
    }
    const QDateTime latest = now.addSecs(retryCapSeconds);
    if (date < now) {
        return now;
    }
    return date > latest ? latest : date;
}

} // namespace HTTPContract
