/*
 * Turns a sign-in record into compact JSON and back. Both directions shift the expiry between Qt's
 * 1970 epoch and the stored 2001 one, so the two conversions must change together. Reading checks
 * every field before it builds a record, so a caller gets a whole record or none.
 */
#include "services/connection/OAuthRecord.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// 2001-01-01 00:00:00 UTC, the reference instant of the stored expiry.
constexpr qint64 oauthRecordEpochSeconds = 978'307'200;

} // namespace

QByteArray OAuthRecord::toJson() const
{
    // Milliseconds become the fraction: 978307201500 ms since 1970 is stored as 1.5.
    const double expiry = double(expires.toMSecsSinceEpoch()) / 1000.0 - double(oauthRecordEpochSeconds);
    const QJsonObject object {
        { u"type"_s, type },
        { u"provider"_s, OAuthProviders::toString(provider) },
        { u"clientID"_s, clientID },
        { u"clientSecret"_s, clientSecret },
        { u"accessToken"_s, accessToken },
        { u"refreshToken"_s, refreshToken },
        { u"expires"_s, expiry },
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<OAuthRecord> OAuthRecord::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // A missing key reads as undefined and fails the string test, while an empty string passes.
    for (const QString &key : { u"type"_s, u"provider"_s, u"clientID"_s, u"clientSecret"_s, u"accessToken"_s,
                                u"refreshToken"_s }) {
        if (!object.value(key).isString()) {
            return std::nullopt;
        }
    }
    const QJsonValue expiry = object.value(u"expires"_s);
    const std::optional<OAuthProvider> provider
        = OAuthProviders::fromString(object.value(u"provider"_s).toString());
    if (!expiry.isDouble() || !provider) {
        return std::nullopt;
    }
    // Far beyond any expiry a provider gives, and inside the range QDateTime and the cast hold.
    const double seconds = expiry.toDouble();
    // At the limit the sum below is about 1.001e15 ms, under the 9.0e15 up to which a double holds
    // every whole number.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e12) {
        return std::nullopt;
    }
    OAuthRecord record;
    record.type = object.value(u"type"_s).toString();
    record.provider = *provider;
    record.clientID = object.value(u"clientID"_s).toString();
    record.clientSecret = object.value(u"clientSecret"_s).toString();
    record.accessToken = object.value(u"accessToken"_s).toString();
    record.refreshToken = object.value(u"refreshToken"_s).toString();
    // The sum of doubles can land just below a whole millisecond. Rounding restores it, where a
    // plain cast would drop one and the reloaded record would no longer equal the saved one.
    const auto milliseconds
        = static_cast<qint64>(std::llround((seconds + double(oauthRecordEpochSeconds)) * 1000.0));
    record.expires = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    return record;
}
