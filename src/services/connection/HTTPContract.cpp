/*
 * Builds outgoing requests and judges the answers, without sending anything itself. request checks
 * the address, then sets the defaults, the caller's fields and the credential in that order, since
 * a later header replaces an earlier one of the same name. response tests status, size and JSON in
 * turn and gives a failed status the date from retryDate, which reads the header as seconds first
 * and as an HTTP date second. Refusals are thrown, but an unreadable retry header merely yields no
 * date.
 */
#include "services/connection/HTTPContract.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "services/connection/ServiceHTTPError.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimeZone>
#include <cmath>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace HTTPContract {

namespace {

// Covers the vertical tab, form feed, next line and the Unicode line and paragraph separators as
// well as CR and LF.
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

// "Sun, 06 Nov 1994 08:49:37 GMT", or with another zone ICU knows by its short name or offset
// ("PST", "UTC", "GMT+01:00"); the whole text must be the date. In English whatever the user's
// language, and read in UTC, so no local clock change can make a time of it that does not exist.
std::optional<QDateTime> httpDate(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(u"EEE, dd MMM yyyy HH:mm:ss zzz"),
                                 icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // adoptTimeZone takes ownership of its argument, while getGMT points to a zone that ICU owns,
    // so a clone is handed over.
    format.adoptTimeZone(icu::TimeZone::getGMT()->clone());
    // Strict parsing refuses a day such as 32 Nov instead of rolling it over into December.
    format.setLenient(false);
    const icu::UnicodeString input(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    icu::ParsePosition position(0);
    const UDate milliseconds = format.parse(input, position);
    // The parser stops at the first character it cannot use, so the end position must equal the
    // length, or text after the date would be accepted. The bound of 1e17 keeps the cast to qint64
    // below in range.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length() || !std::isfinite(milliseconds)
        || std::abs(milliseconds) > 1e17) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), QTimeZone::utc());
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
    // The local cache is neither read nor written, so a reading does not show an earlier answer
    // again.
    built.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    built.request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    built.request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    built.request.setRawHeader("Accept", "application/json");
    built.request.setRawHeader("User-Agent", QByteArray(userAgent.data(), userAgent.size()));

    QMap<QString, QString> fields = headers;
    // An empty token counts as none and leaves a caller's "Authorization" in place; any other
    // token replaces it. Without bearer the token is sent as it stands.
    if (token && !token->isEmpty()) {
        fields.insert(QStringLiteral("Authorization"), bearer ? QStringLiteral("Bearer ") + *token : *token);
    }
    // The token is already among the fields here, so the credential is checked by the same loop.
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
        // Set after the caller's fields, so with a body this type replaces theirs.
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
    // Redirects are not followed, so a 302 arrives here and is thrown like any other failed
    // status.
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
        // A negative or infinite number ends here and is not tried as a date.
        if (!std::isfinite(*seconds) || *seconds < 0) {
            return std::nullopt;
        }
        // Capped before the conversion, so a huge figure cannot overflow it: 1e300 becomes 86,400
        // seconds, and 1.5 becomes 1,500 milliseconds.
        const double capped = std::min(*seconds, double(retryCapSeconds));
        return now.addMSecs(qint64(std::llround(capped * 1000)));
    }
    const std::optional<QDateTime> date = httpDate(text);
    if (!date) {
        return std::nullopt;
    }
    // A date three days ahead is cut to one day from now, and one an hour ago becomes now.
    const QDateTime latest = now.addSecs(retryCapSeconds);
    if (*date < now) {
        return now;
    }
    return *date > latest ? latest : *date;
}

} // namespace HTTPContract
