/*
 * Checks the sign-in rules of OAuthContract along the path a sign-in takes: the authorization
 * fields, the callback, the token forms, the record made from the answer, its stored JSON and the
 * post itself. Where a rule has many cases, a _data slot fills a table and its partner runs the
 * call once per row. Refusals arrive as DomainError, and small helpers turn a throw into a string
 * so that one comparison covers success and failure alike. Expiries are counted from one fixed
 * moment, which makes them exact to compare. The two post tests at the end use a test HTTPS server
 * and wait on coroutines.
 */
#include "services/connection/OAuthContract.h"

#include "model/common/DomainError.h"
#include "services/connection/ServiceHTTPError.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;

using OAuthContractFields = QMap<QString, QString>;
// Lets the enum be the type of a table column, for addColumn and QFETCH. The QMap alias needs no
// such line, since Qt registers maps of registered types by itself.
Q_DECLARE_METATYPE(OAuthProvider)

namespace {

// Passed to record() as the current time, so an expected expiry is this moment plus the row's
// seconds: 3600 gives 13:00:00 UTC on the same day.
const QDateTime oauthContractNow = QDateTime(QDate(2026, 3, 31), QTime(12, 0), Qt::UTC);

// Text that is not a JSON object comes back as an empty object without any error, so a slip in a
// row's JSON shows up as missing fields rather than as a parse failure.
QJsonValue oauthContractJson(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// The sentence a call fails with; empty when it succeeds.
template<typename Call>
QString oauthContractFailure(Call call)
{
    // Only DomainError becomes a sentence; any other exception passes through and fails the test.
    // The call's own result is dropped, so a caller that wants it must store it from inside the
    // lambda, as recordFromAnswer does.
    try {
        call();
    } catch (const DomainError &error) {
        return error.message();
    }
    return {};
}

// Awaits a post and folds both endings into one string: the access token, or "failed: " and the
// message. The task is taken by value so that it lives in this coroutine's frame until the post
// has finished. An answer without an access token gives an empty string, which differs from both a
// token and a failure.
QCoro::Task<QString> oauthContractPostOutcome(QCoro::Task<QJsonValue> posting)
{
    try {
        const QJsonValue answer = co_await posting;
        co_return answer.toObject().value(u"access_token"_s).toString();
    } catch (const DomainError &error) {
        co_return u"failed: "_s + error.message();
    }
}

} // namespace

// Holds no members, so the slots share no state through it and a new test can go anywhere among
// them.
class OAuthContractTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 43 characters is the length of 32 bytes in base64url without padding: 256 bits at 6 bits a
    // character need 42.67, rounded up. A padding sign, a plus or a slash would fail the character
    // check. Both values are joined for that check.
    void randomValuesAreUrlSafeAndFresh()
    {
        const QString first = OAuthContract::random();
        const QString second = OAuthContract::random();
        QCOMPARE(first.size(), 43);
        QVERIFY(first != second);
        for (const QChar character : QString(first + second)) {
            QVERIFY2(character.isLetterOrNumber() || character == u'-' || character == u'_',
                     qPrintable(first));
        }
        // Passing nullopt takes the path where no value can be made, which must throw rather than
        // return something weak or empty.
        QCOMPARE(oauthContractFailure([] { OAuthContract::random(std::nullopt); }),
                 u"Could not create a secure sign-in session."_s);
    }

    // The verifier and challenge used here serve again in authorizationFieldsPerProvider, so if
    // both tests fail, look at the digest first.
    void challengeMatchesTheRfcExample()
    {
        // RFC 7636, Appendix B.
        QCOMPARE(OAuthContract::challenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
                 u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
    }

    // Each row holds the complete map of fields, so an extra field fails the comparison just as a
    // missing one does.
    void authorizationFieldsPerProvider_data()
    {
        QTest::addColumn<OAuthProvider>("provider");
        QTest::addColumn<OAuthContractFields>("expected");
        // The base64url form of the digest for the verifier that the test passes in. The verifier
        // itself appears in no expected map: only its challenge goes out with the authorization
        // request.
        const QString challenge = u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s;
        const OAuthContractFields common {
            { u"redirect_uri"_s, u"http://127.0.0.1:43879/callback"_s },
            { u"response_type"_s, u"code"_s },
            { u"state"_s, u"st"_s },
            { u"code_challenge"_s, challenge },
            { u"code_challenge_method"_s, u"S256"_s },
        };
        // Inserting a map overwrites keys already present. The copies of common therefore gain the
        // provider's own fields, and a provider can also replace a shared one.
        OAuthContractFields gmail = common;
        gmail.insert({ { u"client_id"_s, u"cid"_s },
                       { u"scope"_s, u"https://www.googleapis.com/auth/gmail.readonly"_s },
                       { u"access_type"_s, u"offline"_s },
                       { u"prompt"_s, u"consent"_s } });
        OAuthContractFields dropbox = common;
        dropbox.insert({ { u"client_id"_s, u"cid"_s },
                         { u"scope"_s, u"files.metadata.read"_s },
                         { u"token_access_type"_s, u"offline"_s } });
        // TikTok differs twice: the client goes under client_key instead of client_id, and its
        // code_challenge replaces the base64url one from common. Both spell the same bytes, E9Me
        // and 13d31e being the first three.
        OAuthContractFields tiktok = common;
        tiktok.insert({ { u"client_key"_s, u"cid"_s },
                        { u"scope"_s, u"user.info.basic,user.info.profile,user.info.stats"_s },
                        // The same digest in hexadecimal.
                        { u"code_challenge"_s,
                          u"13d31e961a1ad8ec2f16b10c4c982e0876a878ad6df144566ee1894acb70f9c3"_s } });
        QTest::newRow("gmail") << OAuthProvider::gmail << gmail;
        QTest::newRow("dropbox") << OAuthProvider::dropbox << dropbox;
        QTest::newRow("tiktok") << OAuthProvider::tiktok << tiktok;
    }
    void authorizationFieldsPerProvider()
    {
        QFETCH(OAuthProvider, provider);
        QFETCH(OAuthContractFields, expected);
        QCOMPARE(OAuthContract::authorizationFields(provider, u"cid"_s,
                                                    QUrl(u"http://127.0.0.1:43879/callback"_s), u"st"_s,
                                                    u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
                 expected);
    }

    void matchesKindsExactly_data()
    {
        // The provider travels as an int so that -1 can mean that no provider matches, which the
        // enum has no value for here.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("provider");
        QTest::newRow("gmail latest") << u"gmailLatest"_s << int(OAuthProvider::gmail);
        QTest::newRow("gmail summary") << u"gmailUnreadSummary"_s << int(OAuthProvider::gmail);
        QTest::newRow("dropbox") << u"dropbox"_s << int(OAuthProvider::dropbox);
        QTest::newRow("tiktok") << u"socialTikTok"_s << int(OAuthProvider::tiktok);
        // From here on the rows are near misses. Other capitals, a longer name and the provider's
        // bare name must all give no match, so the comparison has to be of the whole kind and mind
        // its case.
        QTest::newRow("dropbox in capitals") << u"Dropbox"_s << -1;
        QTest::newRow("dropbox with suffix") << u"dropboxFiles"_s << -1;
        QTest::newRow("tiktok raw value") << u"tiktok"_s << -1;
        QTest::newRow("gmail in capitals") << u"GmailLatest"_s << -1;
    }
    void matchesKindsExactly()
    {
        QFETCH(QString, kind);
        QFETCH(int, provider);
        const std::optional<OAuthProvider> found = OAuthProviders::match(kind);
        QCOMPARE(found ? int(*found) : -1, provider);
    }

    // The pairs go in with grant_type first and come out with client_id first, so the output
    // follows the keys and not the order of writing. A space becomes %20 and never a plus, and a
    // real plus becomes %2B. In the last name the letter ë stays as its raw bytes C3 AB, while the
    // euro sign, being no letter, is escaped byte by byte as %E2%82%AC.
    void formSortsAndEscapes()
    {
        QCOMPARE(OAuthContract::form({ { u"grant_type"_s, u"refresh_token"_s }, { u"client_id"_s, u"c"_s } }),
                 "client_id=c&grant_type=refresh_token"_ba);
        QCOMPARE(OAuthContract::form({ { u"a b"_s, u"x y+z/w=&~._-"_s } }),
                 "a%20b=x%20y%2Bz%2Fw%3D%26~._-"_ba);
        // Letters outside ASCII are unreserved and go as their UTF-8 bytes.
        QCOMPARE(OAuthContract::form({ { u"name"_s, u"Zoë €"_s } }), "name=Zo\xc3\xab%20%E2%82%AC"_ba);
        // No fields give an empty body, without a stray separator.
        QCOMPARE(OAuthContract::form({}), QByteArray());
    }

    // Compares whole maps, so a client_secret that slips in without being given is caught. The
    // code form takes its values as arguments, while the refresh form draws them from a stored
    // record.
    void tokenFormsCarryTheSecretOnlyWhenGiven()
    {
        const QUrl redirect(u"http://127.0.0.1:5000/callback"_s);
        const OAuthContractFields withSecret = OAuthContract::codeForm(
            OAuthProvider::gmail, u"c0de"_s, u"id"_s, u"s3cret"_s, redirect, u"v"_s);
        QCOMPARE(withSecret,
                 (OAuthContractFields { { u"grant_type"_s, u"authorization_code"_s },
                                        { u"code"_s, u"c0de"_s },
                                        { u"client_id"_s, u"id"_s },
                                        { u"redirect_uri"_s, u"http://127.0.0.1:5000/callback"_s },
                                        { u"code_verifier"_s, u"v"_s },
                                        { u"client_secret"_s, u"s3cret"_s } }));
        // With {} as the secret the key must be absent altogether; sending it with an empty value
        // would be a different request.
        QVERIFY(!OAuthContract::codeForm(OAuthProvider::gmail, u"c"_s, u"id"_s, {}, redirect, u"v"_s)
                     .contains(u"client_secret"_s));
        // The record's clientSecret is left unset, so the expected form has none. It also shows
        // that TikTok's client_key name holds for token requests as well as for the authorization
        // request.
        OAuthRecord stored;
        stored.provider = OAuthProvider::tiktok;
        stored.clientID = u"key"_s;
        stored.refreshToken = u"r1"_s;
        QCOMPARE(OAuthContract::refreshForm(stored),
                 (OAuthContractFields { { u"grant_type"_s, u"refresh_token"_s },
                                        { u"refresh_token"_s, u"r1"_s },
                                        { u"client_key"_s, u"key"_s } }));
    }

    // Each row gives a provider's answer and either the failure sentence or the values the record
    // must hold. In rows that fail, the last two columns are mere fillers that the test does not
    // look at.
    void recordFromAnswer_data()
    {
        QTest::addColumn<OAuthProvider>("provider");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("withPrevious");
        // Empty when the record is made.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<qint64>("expiresIn");

        const auto gmail = OAuthProvider::gmail;
        const auto tiktok = OAuthProvider::tiktok;
        const QString expiry = u"Invalid token expiry."_s;
        const QString offline
            = u"The provider did not return offline access. Reconnect and allow the requested read access."_s;
        const QString stats
            = u"TikTok statistics access was not granted. Reconnect and allow user.info.stats to "
              u"display follower counts."_s;
        QTest::newRow("an hour") << gmail
                                 << R"({"access_token":"a","refresh_token":"r","expires_in":3600})"_ba
                                 << false << QString() << u"r"_s << qint64(3600);
        QTest::newRow("expiry zero") << gmail
                                     << R"({"access_token":"a","refresh_token":"r","expires_in":0})"_ba
                                     << false << expiry << QString() << qint64(0);
        // The allowed lifetime runs from above zero to below 366 days. 366 times 86400 is
        // 31622400, which is refused, while one second less is accepted two rows on.
        QTest::newRow("expiry negative")
            << gmail << R"({"access_token":"a","refresh_token":"r","expires_in":-5})"_ba << false << expiry
            << QString() << qint64(0);
        QTest::newRow("expiry 366 days")
            << gmail << R"({"access_token":"a","refresh_token":"r","expires_in":31622400})"_ba << false
            << expiry << QString() << qint64(0);
        QTest::newRow("expiry just under 366 days")
            << gmail << R"({"access_token":"a","refresh_token":"r","expires_in":31622399})"_ba << false
            << QString() << u"r"_s << qint64(31622399);
        // A number written as text counts as that number, but a boolean is refused with its own
        // sentence instead of being read as 1 or 0.
        QTest::newRow("expiry as text")
            << gmail << R"({"access_token":"a","refresh_token":"r","expires_in":"120"})"_ba << false
            << QString() << u"r"_s << qint64(120);
        QTest::newRow("expiry boolean")
            << gmail << R"({"access_token":"a","refresh_token":"r","expires_in":true})"_ba << false
            << u"A boolean cannot be used as a metric count."_s << QString() << qint64(0);
        QTest::newRow("no access token")
            << gmail << R"({"access_token":"","refresh_token":"r","expires_in":60})"_ba << false
            << u"The provider did not return an access token."_s << QString() << qint64(0);
        // The stored refresh token fills in only when the answer leaves the field out. A field
        // that is present but empty counts as an answer and is refused, even with a stored token
        // at hand, as the next row shows.
        QTest::newRow("refresh keeps stored token") << gmail << R"({"access_token":"a","expires_in":60})"_ba
                                                    << true << QString() << u"stored"_s << qint64(60);
        QTest::newRow("empty refresh token with previous")
            << gmail << R"({"access_token":"a","refresh_token":"","expires_in":60})"_ba << true << offline
            << QString() << qint64(0);
        QTest::newRow("first sign-in without refresh token")
            << gmail << R"({"access_token":"a","expires_in":60})"_ba << false << offline << QString()
            << qint64(0);
        // The scope is split at commas, blanks around a piece are ignored, and a piece must equal
        // user.info.stats exactly. A plain substring search would wrongly accept user.info.statsx
        // in the next row.
        QTest::newRow("tiktok stats with blank")
            << tiktok
            << R"({"access_token":"a","refresh_token":"r","expires_in":60,"scope":"user.info.basic, user.info.stats"})"_ba
            << false << QString() << u"r"_s << qint64(60);
        QTest::newRow("tiktok stats inside longer piece")
            << tiktok
            << R"({"access_token":"a","refresh_token":"r","expires_in":60,"scope":"user.info.statsx"})"_ba
            << false << stats << QString() << qint64(0);
        QTest::newRow("tiktok stats in capitals")
            << tiktok
            << R"({"access_token":"a","refresh_token":"r","expires_in":60,"scope":"USER.INFO.STATS"})"_ba
            << false << stats << QString() << qint64(0);
    }
    void recordFromAnswer()
    {
        QFETCH(OAuthProvider, provider);
        QFETCH(QByteArray, answer);
        QFETCH(bool, withPrevious);
        QFETCH(QString, failure);
        QFETCH(QString, refreshToken);
        QFETCH(qint64, expiresIn);
        // Stays without a value for a first sign-in. With a value, only the refresh token is set,
        // so the fallback has nothing else to draw on.
        std::optional<OAuthRecord> previous;
        if (withPrevious) {
            previous = OAuthRecord {};
            previous->refreshToken = u"stored"_s;
        }
        // Filled from inside the lambda, because the helper returns only the failure. When
        // record() throws, it keeps its default values, which is why the field checks below run
        // only for rows without a failure.
        OAuthRecord made;
        QCOMPARE(oauthContractFailure([&] {
                     made = OAuthContract::record(oauthContractJson(answer), provider, u"id"_s, u"sec"_s,
                                                  previous, oauthContractNow);
                 }),
                 failure);
        if (failure.isEmpty()) {
            QCOMPARE(made.type, u"halvorn.oauth.v1"_s);
            QCOMPARE(made.provider, provider);
            QCOMPARE(made.clientID, u"id"_s);
            QCOMPARE(made.clientSecret, u"sec"_s);
            QCOMPARE(made.accessToken, u"a"_s);
            QCOMPARE(made.refreshToken, refreshToken);
            QCOMPARE(made.expires, oauthContractNow.addSecs(expiresIn));
        }
    }

    // The answer has both tokens, so the expiry is the one thing lacking. The test asks only that
    // the sentence mentions expires_in, leaving its wording free.
    void missingExpiryNamesThePath()
    {
        const QString failure = oauthContractFailure([] {
            OAuthContract::record(oauthContractJson(R"({"access_token":"a","refresh_token":"r"})"_ba),
                                  OAuthProvider::dropbox, u"id"_s, {}, std::nullopt, oauthContractNow);
        });
        QVERIFY2(failure.contains(u"expires_in"_s), qPrintable(failure));
    }

    void recordJsonRoundTrips()
    {
        OAuthRecord record;
        record.provider = OAuthProvider::dropbox;
        record.clientID = u"key"_s;
        record.accessToken = u"acc"_s;
        record.refreshToken = u"ref"_s;
        // The JSON holds seconds counted from 978307200 seconds after the Unix epoch, the start of
        // 2001 in UTC. The sum keeps the two parts apart: the second, 796647123456 ms, must appear
        // as 796647123.456. The odd milliseconds show that the fraction survives writing and
        // reading back.
        record.expires = QDateTime::fromMSecsSinceEpoch(978'307'200'000 + 796'647'123'456, Qt::UTC);
        const QByteArray json = record.toJson();
        // No value in this record contains a space, so any space found would come from the
        // formatting.
        QVERIFY(!json.contains(' '));
        QVERIFY(json.contains(R"("expires":796647123.456)"));
        QCOMPARE(OAuthRecord::fromJson(json), record);
    }

    // Every row must give nullopt and not throw, so a caller can try stored text as a record and
    // learn that it is something else, such as a plain key.
    void recordJsonRefusesOtherShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The fields without braces or provider, so that a row can put its own provider in front.
        // Apart from the provider these fields are well formed, which leaves the provider as the
        // only ground for refusing those rows.
        const QByteArray good
            = R"("type":"halvorn.oauth.v1","clientID":"c","clientSecret":"","accessToken":"a","refreshToken":"r","expires":1.5)"_ba;
        QTest::newRow("unknown provider") << "{\"provider\":\"github\","_ba + good + "}";
        QTest::newRow("provider in capitals") << "{\"provider\":\"Gmail\","_ba + good + "}";
        QTest::newRow("missing provider") << "{"_ba + good + "}";
        QTest::newRow("expiry as text")
            << R"({"provider":"gmail","type":"halvorn.oauth.v1","clientID":"c","clientSecret":"","accessToken":"a","refreshToken":"r","expires":"1"})"_ba;
        QTest::newRow("plain key") << "ghp_plain"_ba;
        QTest::newRow("array") << "[]"_ba;
    }
    void recordJsonRefusesOtherShapes()
    {
        QFETCH(QByteArray, json);
        QCOMPARE(OAuthRecord::fromJson(json), std::nullopt);
    }

    // The rows also fix the order of the checks: path and escapes, then state, then error, then
    // code. A foreign state with an error reports the session, and an error beside a code reports
    // the refusal.
    void callbackParse_data()
    {
        QTest::addColumn<QString>("target");
        // The code, or "!" and the failure.
        QTest::addColumn<QString>("outcome");
        const QString other = u"!This sign-in callback belongs to a different session."_s;
        const QString noCode = u"!The service did not return a sign-in code."_s;
        const QString invalid = u"!Invalid sign-in callback."_s;
        // Percent escapes are decoded, so 4%2F0A%2Bx becomes 4/0A+x. A literal plus stays a plus,
        // as the next row shows; reading it as a space, as form decoding does, would spoil the
        // code.
        QTest::newRow("code") << u"/callback?state=S&code=4%2F0A%2Bx"_s << u"4/0A+x"_s;
        QTest::newRow("plus stays") << u"/callback?code=a+b&state=S"_s << u"a+b"_s;
        // The state must occur exactly once. Two copies are refused even though both match, and
        // two codes are refused likewise instead of one being picked.
        QTest::newRow("second state") << u"/callback?state=S&state=S&code=c"_s << other;
        QTest::newRow("no state") << u"/callback?code=c"_s << other;
        QTest::newRow("state without value") << u"/callback?state&code=c"_s << other;
        QTest::newRow("other state with error") << u"/callback?state=T&error=access_denied"_s << other;
        QTest::newRow("declined") << u"/callback?state=S&error=access_denied"_s
                                  << u"!Sign-in was declined or cancelled."_s;
        QTest::newRow("declined without value")
            << u"/callback?state=S&error&code=c"_s << u"!Sign-in was declined or cancelled."_s;
        QTest::newRow("empty code") << u"/callback?state=S&code="_s << noCode;
        QTest::newRow("two codes") << u"/callback?state=S&code=a&code=b"_s << noCode;
        QTest::newRow("no query") << u"/callback"_s << invalid;
        QTest::newRow("other path") << u"/favicon.ico?state=S&code=c"_s << invalid;
        QTest::newRow("path in capitals") << u"/Callback?state=S&code=c"_s << invalid;
        QTest::newRow("broken escape") << u"/callback?state=S&code=%zz"_s << invalid;
    }
    void callbackParse()
    {
        QFETCH(QString, target);
        QFETCH(QString, outcome);
        QString got;
        // The expected state is S in every row. The exclamation mark keeps a failure sentence from
        // passing for a code.
        try {
            got = OAuthContract::callback(target, u"S"_s);
        } catch (const DomainError &error) {
            got = u"!"_s + error.message();
        }
        QCOMPARE(got, outcome);
    }

    void postSendsTheFormAndChecksTheAnswer()
    {
        HttpsTestServer server;
        QVERIFY(server.isListening());
        // The server answers by the body it receives, so one handler serves both the accepted and
        // the refused refresh token.
        server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &request) {
            if (request.body.contains("refresh_token=bad")) {
                socket.write(HttpsTestServer::answer(401, R"({"error":"invalid_grant"})"));
            } else {
                socket.write(HttpsTestServer::answer(200, R"({"access_token":"fresh"})"));
            }
        });
        ManualClock clock;
        const QString endpoint = server.url(u"/token"_s).toString();
        QCOMPARE(
            QCoro::waitFor(oauthContractPostOutcome(OAuthContract::post(
                endpoint, { { u"refresh_token"_s, u"good one"_s }, { u"grant_type"_s, u"refresh_token"_s } },
                &clock))),
            u"fresh"_s);
        // Read before the next post, while the last request is still the accepted one.
        const HttpsTestServer::Request &sent = server.requests().constLast();
        QCOMPARE(sent.method, "POST");
        QCOMPARE(sent.path, "/token");
        QCOMPARE(sent.headers.value("content-type"), "application/x-www-form-urlencoded");
        // The fields arrive sorted and escaped as form() writes them, and the absent authorization
        // header shows that nothing is sent beside the body.
        QCOMPARE(sent.body, "grant_type=refresh_token&refresh_token=good%20one");
        QVERIFY(!sent.headers.contains("authorization"));

        QCOMPARE(QCoro::waitFor(oauthContractPostOutcome(
                     OAuthContract::post(endpoint, { { u"refresh_token"_s, u"bad"_s } }, &clock))),
                 u"failed: "_s + ServiceHTTPError::description(401, std::nullopt));
        // The plain http address must fail with the sentence about the address. A connection error
        // instead would mean that the scheme was not checked before connecting.
        QCOMPARE(QCoro::waitFor(oauthContractPostOutcome(
                     OAuthContract::post(u"http://127.0.0.1:1/token"_s, {}, &clock))),
                 u"failed: Use an HTTPS URL without credentials in the address."_s);
    }

    // A small answer that inflates to far more than the cap: the token endpoint was reached, and
    // its answer is too large.
    void postRefusesAnAnswerThatInflatesPastTheCap()
    {
        HttpsTestServer server;
        QVERIFY(server.isListening());
        // qCompress gives a 4-byte length, then a zlib stream: the deflate data lies between its
        // 2-byte header and 4-byte checksum.
        const QByteArray zlib = qCompress(QByteArray(64 * 1024 * 1024, '\0'), 9).mid(4);
        // Builds a gzip stream by hand from a fixed 10-byte header and the bare deflate data. The
        // length 10 must be given, since the header contains zero bytes and a plain string would
        // end after the first three. Taking 6 from the size removes the 2 bytes skipped in front
        // and the 4 at the end.
        const QByteArray gzip
            = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + zlib.mid(2, zlib.size() - 6);
        server.setHandler([&gzip](QSslSocket &socket, const HttpsTestServer::Request &) {
            // No Content-Length is sent, so the client cannot tell the size beforehand and the
            // body ends when the connection closes. disconnectFromHost first writes out what is
            // still waiting.
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                         "Connection: close\r\n\r\n");
            socket.write(gzip);
            socket.disconnectFromHost();
        });
        ManualClock clock;
        QCOMPARE(QCoro::waitFor(oauthContractPostOutcome(OAuthContract::post(
                     server.url(u"/token"_s).toString(), { { u"grant_type"_s, u"refresh_token"_s } }, &clock))),
                 u"failed: Response is too large."_s);
    }
};

// Supplies a main with a QCoreApplication and no GUI, whose event loop the waits on coroutines
// rely on. The moc file is included below because the Q_OBJECT class is defined in this source and
// not in a header.
QTEST_GUILESS_MAIN(OAuthContractTest)
#include "OAuthContractTest.moc"
