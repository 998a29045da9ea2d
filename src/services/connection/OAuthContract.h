#pragma once

#include "model/common/DomainError.h"
#include "services/connection/OAuthProvider.h"
#include "services/connection/OAuthRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

class Clock;

// The provider's redirect said the user declined (or the provider refused) the sign-in.
class OAuthDeclined : public DomainError
{
public:
    OAuthDeclined();
};

// What a browser sign-in exchanges with a provider: PKCE values, the authorization query, the
// token forms and their answers, and the redirect back to the loopback listener. Everything but
// post() is pure and safe on any thread. Failures throw DomainError with the user's sentence.
namespace OAuthContract {

// 43 URL-safe Base64 characters of 32 bytes from getrandom(): a state value or a PKCE verifier.
QString random();
// The same from given bytes; none is a generator that failed.
QString random(const std::optional<QByteArray> &bytes);
// The S256 challenge of a verifier, base64url without padding.
QString challenge(const QString &verifier);

// The query items of the authorization address (ProviderData::url sorts them).
QMap<QString, QString> authorizationFields(OAuthProvider provider, const QString &clientID,
                                           const QUrl &redirect, const QString &state,
                                           const QString &verifier);

// The two token forms: the first sign-in's code exchange and a refresh.
QMap<QString, QString> codeForm(OAuthProvider provider, const QString &code, const QString &clientID,
                                const QString &clientSecret, const QUrl &redirect, const QString &verifier);
QMap<QString, QString> refreshForm(const OAuthRecord &record);

// A form body: names in ascending order, every character but letters, marks, digits and "-._~"
// written as percent-encoded UTF-8 bytes.
QByteArray form(const QMap<QString, QString> &fields);

// Posts the form to a token endpoint through a session of its own (no cookies, cache or
// redirects) and checks the answer by the HTTPS contract. `clock` times the 20-second silence.
QCoro::Task<QJsonValue> post(QString tokenEndpoint, QMap<QString, QString> fields, Clock *clock = nullptr);

// The record a token answer makes. A refresh passes the stored record as `previous`, whose
// refresh token stays when the answer carries none.
OAuthRecord record(const QJsonValue &json, OAuthProvider provider, const QString &clientID,
                   const QString &clientSecret, const std::optional<OAuthRecord> &previous,
                   const QDateTime &now);

// The authorization code of the browser's redirect, given its request target ("/callback?...").
// Throws OAuthDeclined for an "error" item carrying this sign-in's state.
QString callback(const QString &target, const QString &state);

} // namespace OAuthContract
