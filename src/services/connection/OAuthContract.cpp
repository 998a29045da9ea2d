/*
 * Holds the steps of an OAuth sign-in with a code challenge, as functions that keep no state
 * between calls. random() makes the unguessable texts, authorizationFields() builds what the
 * provider's sign-in page is asked, and callback() takes the code from the browser's return.
 * codeForm() or refreshForm() then feeds post(), and record() turns the answer into the stored
 * tokens. The caller must carry the same state, verifier and redirect from the first step to the
 * later ones, because callback() and the provider compare them.
 */
#include "services/connection/OAuthContract.h"

#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "services/connection/HTTPContract.h"
#include "services/connection/ProviderData.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <sys/random.h>

using namespace Qt::StringLiterals;

namespace {

// Base64 made URL-safe, without padding.
QString oauthBase64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool oauthUnreserved(char32_t character)
{
    return QChar::isLetterOrNumber(character) || QChar::isMark(character) || character == U'-'
        || character == U'.' || character == U'_' || character == U'~';
}

// Works on whole code points, so a character outside the basic plane is encoded from its full
// UTF-8 form and not from two surrogates. A space becomes "%20" and a "+" becomes "%2B"; a byte
// below 16 is padded, so a line feed gives "%0A".
QByteArray oauthFormEncoded(const QString &text)
{
    QByteArray out;
    for (const char32_t character : text.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(&character, 1).toUtf8();
        if (oauthUnreserved(character)) {
            out += bytes;
            continue;
        }
        for (const char byte : bytes) {
            out += '%';
            out += QByteArray::number(static_cast<uchar>(byte), 16).rightJustified(2, '0').toUpper();
        }
    }
    return out;
}

DomainError oauthInvalidCallback()
{
    return DomainError::invalid(u"Invalid sign-in callback."_s);
}

// One query item: a name and, when the item had "=", a value.
struct OAuthQueryItem
{
    QString name;
    std::optional<QString> value;
};

// Splits at the first "=" only: "code=x=y" has the value "x=y". "code=" has an empty value while
// "code" has none, a difference callback() relies on when it tests for a value. Repeated names are
// all kept, so that callback() can refuse them.
QList<OAuthQueryItem> oauthQueryItems(const QString &query)
{
    QList<OAuthQueryItem> items;
    if (query.isEmpty()) {
        return items;
    }
    for (const QString &piece : query.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        // Percent-decoding only: a "+" stays a "+".
        const auto decoded = [](const QString &text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
        if (equals < 0) {
            items.append({ decoded(piece), std::nullopt });
        } else {
            items.append({ decoded(piece.left(equals)), decoded(piece.mid(equals + 1)) });
        }
    }
    return items;
}

// Aborts the reply unless its whole answer came within the contract's time-out.
std::unique_ptr<ScheduledWork> oauthTimeLimit(Clock &clock, QNetworkReply *reply, bool &timedOut)
{
    // The flag is taken by reference and the reply by pointer, so both must outlive the returned
    // work. It is set before the abort, because aborting finishes the reply and post() then reads
    // the flag to tell a time-out from other failures.
    return clock.schedule(HTTPContract::timeout, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
}

} // namespace

// A type of its own lets a caller tell a refusal by the user from a sign-in that failed, while a
// handler for DomainError still catches it.
OAuthDeclined::OAuthDeclined()
    : DomainError(u"Sign-in was declined or cancelled."_s)
{
}

namespace OAuthContract {

QString random()
{
    QByteArray bytes(32, Qt::Uninitialized);
    qsizetype filled = 0;
    // getrandom() may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // goes on from what is already filled.
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, size_t(bytes.size() - filled), 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The overload refuses the missing bytes, so a failing system source ends the sign-in
            // instead of leaving uninitialised bytes in use.
            return random(std::nullopt);
        }
        filled += got;
    }
    return random(bytes);
}

// Exactly 32 bytes are accepted; they encode to 43 characters without padding, the shortest length
// the standard allows for a code verifier.
QString random(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->size() != 32) {
        throw DomainError::invalid(u"Could not create a secure sign-in session."_s);
    }
    return oauthBase64Url(*bytes);
}

// The digest is taken over the verifier's text, not over the random bytes behind it, because that
// text is what codeForm() sends and the provider hashes.
QString challenge(const QString &verifier)
{
    return oauthBase64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

// The verifier itself never enters these fields, only its digest; it first leaves in codeForm(),
// which lets the provider check that both requests come from the same client.
QMap<QString, QString> authorizationFields(OAuthProvider provider, const QString &clientID,
                                           const QUrl &redirect, const QString &state,
                                           const QString &verifier)
{
    // TikTok takes the digest as hexadecimal, though it calls the method S256 too.
    const QString codeChallenge = provider == OAuthProvider::tiktok
        ? QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256).toHex())
        : challenge(verifier);
    QMap<QString, QString> fields {
        { OAuthProviders::clientKey(provider), clientID },
        { u"redirect_uri"_s, redirect.toString(QUrl::FullyEncoded) },
        { u"response_type"_s, u"code"_s },
        { u"scope"_s, OAuthProviders::scope(provider) },
        { u"state"_s, state },
        { u"code_challenge"_s, codeChallenge },
        { u"code_challenge_method"_s, u"S256"_s },
    };
    // These providers give a refresh token only when asked for offline access, and record() fails
    // a first sign-in without one. Gmail also needs the consent prompt, as a repeated sign-in may
    // otherwise return no refresh token.
    if (provider == OAuthProvider::dropbox) {
        fields.insert(u"token_access_type"_s, u"offline"_s);
    } else if (provider == OAuthProvider::gmail) {
        fields.insert(u"access_type"_s, u"offline"_s);
        fields.insert(u"prompt"_s, u"consent"_s);
    }
    return fields;
}

QMap<QString, QString> codeForm(OAuthProvider provider, const QString &code, const QString &clientID,
                                const QString &clientSecret, const QUrl &redirect, const QString &verifier)
{
    // The redirect must be written exactly as in authorizationFields(), hence the same
    // FullyEncoded form: providers compare the two texts.
    QMap<QString, QString> fields {
        { u"grant_type"_s, u"authorization_code"_s },
        { u"code"_s, code },
        { OAuthProviders::clientKey(provider), clientID },
        { u"redirect_uri"_s, redirect.toString(QUrl::FullyEncoded) },
        { u"code_verifier"_s, verifier },
    };
    // A client without a secret leaves the field out altogether, since an empty client_secret can
    // be taken for a wrong one.
    if (!clientSecret.isEmpty()) {
        fields.insert(u"client_secret"_s, clientSecret);
    }
    return fields;
}

QMap<QString, QString> refreshForm(const OAuthRecord &record)
{
    QMap<QString, QString> fields {
        { u"grant_type"_s, u"refresh_token"_s },
        { u"refresh_token"_s, record.refreshToken },
        { OAuthProviders::clientKey(record.provider), record.clientID },
    };
    if (!record.clientSecret.isEmpty()) {
        fields.insert(u"client_secret"_s, record.clientSecret);
    }
    return fields;
}

QByteArray form(const QMap<QString, QString> &fields)
{
    QByteArrayList pairs;
    // The map iterates in key order, so equal fields give the same body whatever order they were
    // inserted in.
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        pairs.append(oauthFormEncoded(field.key()) + '=' + oauthFormEncoded(field.value()));
    }
    return pairs.join('&');
}

QCoro::Task<QJsonValue> post(QString tokenEndpoint, QMap<QString, QString> fields, Clock *clock)
{
    ServiceRequest built = HTTPContract::request(QUrl(tokenEndpoint), std::nullopt, std::nullopt, true, {});
    built.request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    ProbeCounters::bump(Probe::networkRequest);

    // A session for this one exchange: nothing it learns outlives it.
    QNetworkAccessManager session;
    // A redirect is not followed, so the code, tokens and secret in the body go to the given
    // endpoint alone.
    session.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    session.setCookieJar(nullptr);
    // Declared after the session and so destroyed before it: the session is the reply's parent and
    // would otherwise delete it a second time.
    std::unique_ptr<QNetworkReply> reply(session.post(built.request, form(fields)));

    Clock &timing = clock ? *clock : Clock::system();
    bool timedOut = false;
    // Shared with the reply's handlers, which live as long as the reply, past this frame's locals.
    const auto oversized = std::make_shared<bool>(false);
    QNetworkReply *const sending = reply.get();
    std::unique_ptr<ScheduledWork> timeout = oauthTimeLimit(timing, sending, timedOut);
    QObject::connect(sending, &QNetworkReply::readyRead, sending, [oversized, sending] {
        // Nothing is read before the end, so the bytes available are everything received so far,
        // and an oversized answer is cut off while it still arrives.
        if (sending->bytesAvailable() > HTTPContract::largestAnswer) {
            *oversized = true;
            sending->abort();
        }
    });
    // The session gives up on an answer that inflates far past what it came as, without always
    // finishing the reply: it is too large.
    QObject::connect(sending, &QNetworkReply::errorOccurred, sending,
                     [oversized, sending](QNetworkReply::NetworkError error) {
                         if (error == QNetworkReply::UnknownContentError && sending->hasRawHeader("Content-Encoding")) {
                             *oversized = true;
                             // Queued, so the abort runs after the handlers of this error have
                             // returned; it makes sure that finished() comes and the wait below
                             // ends.
                             QMetaObject::invokeMethod(sending, &QNetworkReply::abort, Qt::QueuedConnection);
                         }
                     });
    // A reply that has already finished will not signal again, and awaiting it would never return.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await finished;
    }
    timeout.reset();

    // Both flags come before the status: an aborted reply may carry a valid status with half a
    // body, or none at all, and would be reported as the wrong failure.
    if (timedOut) {
        throw DomainError::invalid(u"The service did not respond within 20 seconds."_s);
    }
    if (*oversized) {
        throw DomainError::invalid(u"Response is too large."_s);
    }
    // No status means that no HTTP answer arrived, as with a failed name lookup or a refused
    // connection. An error status is an answer and goes on to HTTPContract::response().
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw DomainError::invalid(
            u"The service could not be reached. Check your connection and service address."_s);
    }
    ServiceAnswer answer;
    answer.status = status.toInt();
    if (reply->hasRawHeader("Retry-After")) {
        answer.retryAfter = QString::fromLatin1(reply->rawHeader("Retry-After"));
    }
    answer.body = reply->readAll();
    co_return HTTPContract::response(answer, timing.now());
}

OAuthRecord record(const QJsonValue &json, OAuthProvider provider, const QString &clientID,
                   const QString &clientSecret, const std::optional<OAuthRecord> &previous,
                   const QDateTime &now)
{
    const QJsonObject object = ProviderData::object(json);
    const QJsonValue access = object.value(u"access_token"_s);
    if (!access.isString() || access.toString().isEmpty()) {
        throw DomainError::invalid(u"The provider did not return an access token."_s);
    }
    // TikTok lets the user grant only some of the scopes, so a token alone does not prove access.
    // "user.info.basic,user.info.stats" passes; a missing scope field gives no pieces and fails.
    if (provider == OAuthProvider::tiktok) {
        const QStringList granted = object.value(u"scope"_s).toString().split(u',', Qt::SkipEmptyParts);
        const bool stats = std::any_of(granted.cbegin(), granted.cend(), [](const QString &piece) {
            return ProviderData::trimmedBlanks(piece) == "user.info.stats"_L1;
        });
        if (!stats) {
            throw DomainError::invalid(u"TikTok statistics access was not granted. Reconnect and allow "
                                       u"user.info.stats to display follower counts."_s);
        }
    }
    const QJsonValue refresh = object.value(u"refresh_token"_s);
    QString refreshToken;
    // A refresh answer may leave out the refresh token, which means the previous one stays valid.
    // An empty text is not taken as left out: it replaces the previous token and fails below.
    if (refresh.isString()) {
        refreshToken = refresh.toString();
    } else if (previous) {
        refreshToken = previous->refreshToken;
    }
    if (refreshToken.isEmpty()) {
        throw DomainError::invalid(
            u"The provider did not return offline access. Reconnect and allow the requested read access."_s);
    }
    const double seconds = ProviderData::number(object, u"expires_in"_s);
    // Written as a negated range so that NaN fails too. The upper bound is 366 days in seconds,
    // itself excluded, which also keeps the conversion to milliseconds below well within 64 bits.
    if (!(seconds > 0 && seconds < 31'622'400)) {
        throw DomainError::invalid(u"Invalid token expiry."_s);
    }
    OAuthRecord made;
    made.provider = provider;
    made.clientID = clientID;
    made.clientSecret = clientSecret;
    made.accessToken = access.toString();
    made.refreshToken = refreshToken;
    // Counted from the caller's time: an expires_in of 3600 makes the token expire one hour after
    // `now`.
    made.expires = now.addMSecs(qint64(seconds * 1000.0));
    return made;
}

QString callback(const QString &target, const QString &state)
{
    if (!target.startsWith("/callback?"_L1)) {
        throw oauthInvalidCallback();
    }
    // The target is only a path and query, so a fixed origin is put before it to parse it
    // strictly; no request goes to that address.
    const QUrl parsed(u"http://127.0.0.1"_s + target, QUrl::StrictMode);
    if (!parsed.isValid()) {
        throw oauthInvalidCallback();
    }
    // Taken still encoded and decoded after the split, so an escaped "&" stays within its value:
    // "code=a%26b" gives "a&b", not two items.
    const QList<OAuthQueryItem> items = oauthQueryItems(parsed.query(QUrl::FullyEncoded));
    const auto named = [&items](QLatin1StringView name) {
        QList<OAuthQueryItem> found;
        for (const OAuthQueryItem &item : items) {
            if (item.name == name) {
                found.append(item);
            }
        }
        return found;
    };
    const QList<OAuthQueryItem> states = named("state"_L1);
    // The state is checked before the error and the code, so a callback of another session can
    // neither decline this sign-in nor supply its code. A repeated state is refused even when one
    // copy matches.
    if (states.size() != 1 || !states.first().value || *states.first().value != state) {
        throw DomainError::invalid(u"This sign-in callback belongs to a different session."_s);
    }
    // The presence of an error item is enough, whatever its value and even beside a code.
    if (!named("error"_L1).isEmpty()) {
        throw OAuthDeclined();
    }
    const QList<OAuthQueryItem> codes = named("code"_L1);
    // Two codes are refused rather than one being picked, as nothing tells which of them belongs
    // to this sign-in.
    if (codes.size() != 1 || !codes.first().value || codes.first().value->isEmpty()) {
        throw DomainError::invalid(u"The service did not return a sign-in code."_s);
    }
    return *codes.first().value;
}

} // namespace OAuthContract
