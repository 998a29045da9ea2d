#include "services/spaces/SpaceExport.h"

#include "model/common/JsonWriter.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Options = QMap<QString, QString>;

// What a Space made on this computer carries of a widget's settings: nothing of the user's
// secrets, in whatever shape the settings hold them.
class SpaceExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leavesTheUsersSecretsBehind_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<Options>("carried");
        const QString nul(QChar(u'\0'));

        QTest::newRow("secret keys") << Options {
            { u"auth"_s, u"a"_s },      { u"pwd"_s, u"b"_s },           { u"sessionId"_s, u"c"_s },
            { u"cookie"_s, u"d"_s },    { u"JWT"_s, u"e"_s },           { u"basic-auth"_s, u"f"_s },
            { u"authToken"_s, u"g"_s }, { u"Authorization"_s, u"h"_s }, { u"city"_s, u"Oslo"_s },
            { u"author"_s, u"Ada"_s },  { u"sessions"_s, u"4"_s }
        } << Options { { u"city"_s, u"Oslo"_s }, { u"author"_s, u"Ada"_s }, { u"sessions"_s, u"4"_s } };
        QTest::newRow("a NUL does not hide a key")
            << Options { { u"ses"_s + nul + u"sion"_s, u"c"_s } } << Options {};
        QTest::newRow("header lines")
            << Options { { u"headers"_s,
                           u"Accept: application/json\nAuthorization: Bearer abc.def\nCookie: sid=1\n"
                           u"X-Api-Key: k\nProxy-Authorization: Basic eA==\nUser-Agent: dock"_s } }
            << Options { { u"headers"_s, u"Accept: application/json\nUser-Agent: dock"_s } };
        QTest::newRow("headers as JSON")
            << Options { { u"requestHeaders"_s,
                           uR"({"Accept":"text/html","Authorization":"Bearer x","Set-Cookie":"a=b"})"_s } }
            << Options { { u"requestHeaders"_s, uR"({"Accept":"text/html"})"_s } };
        QTest::newRow("user and password in an address")
            << Options { { u"endpoint"_s, u"https://alice:SECRET@api.example.com/v1?q=1"_s },
                         { u"feed"_s, u"https://alice@news.example.com"_s },
                         { u"repo"_s, u"clone ssh://git:pw@git.example.com/me/dock.git please"_s },
                         { u"mail"_s, u"mailto:alice@example.com"_s } }
            << Options { { u"endpoint"_s, u"https://api.example.com/v1?q=1"_s },
                         { u"feed"_s, u"https://news.example.com"_s },
                         { u"repo"_s, u"clone ssh://git.example.com/me/dock.git please"_s },
                         { u"mail"_s, u"mailto:alice@example.com"_s } };
        QTest::newRow("a password that holds @")
            << Options { { u"dashboard"_s, u"https://alice:p@ss@grafana.example.com/d/1"_s } }
            << Options { { u"dashboard"_s, u"https://grafana.example.com/d/1"_s } };
        QTest::newRow("a bookmark list") << Options {
            { u"urls"_s, u"https://bob:pw@a.example/x\nhttps://b.example/\nHTTP://carol:x@c.example"_s }
        } << Options { { u"urls"_s, u"https://a.example/x\nhttps://b.example/\nHTTP://c.example"_s } };
        QTest::newRow("signed addresses")
            << Options { { u"feed"_s,
                           u"https://b.s3.amazonaws.com/f.json?X-Amz-Algorithm=AWS4-HMAC-SHA256"
                           u"&X-Amz-Credential=AKIA%2F20260101&X-Amz-Date=20260101T000000Z"
                           u"&X-Amz-Signature=abc123"_s },
                         { u"blob"_s, u"https://x.blob.core.windows.net/c/b.png?sv=2022-11-02&sig=abc%3D"_s },
                         { u"callback"_s, u"https://app.example/back?code=SplxlOBeZQQYbYS6WxSbIA&state=1"_s },
                         { u"page"_s, u"https://app.example/p?session=s&jwt=j&country_code=no#auth=z"_s } }
            << Options { { u"feed"_s,
                           u"https://b.s3.amazonaws.com/f.json?X-Amz-Algorithm=AWS4-HMAC-SHA256"
                           u"&X-Amz-Date=20260101T000000Z"_s },
                         { u"blob"_s, u"https://x.blob.core.windows.net/c/b.png?sv=2022-11-02"_s },
                         { u"callback"_s, u"https://app.example/back?state=1"_s },
                         { u"page"_s, u"https://app.example/p?country_code=no"_s } };
        QTest::newRow("prose around an address")
            << Options { { u"text"_s, u"Read the [docs](https://h.example/?api_key=s3cret&v=2) first."_s },
                         { u"note"_s, u"Signed in at https://h.example/callback?code=s3cret."_s },
                         { u"callback"_s, u"https://app.example/#/callback?code=s3cret&state=1"_s } }
            << Options { { u"text"_s, u"Read the [docs](https://h.example/?v=2) first."_s },
                         { u"note"_s, u"Signed in at https://h.example/callback."_s },
                         { u"callback"_s, u"https://app.example/#/callback?state=1"_s } };
        // Only the token goes: the spaces, line breaks and brackets around it stay.
        QTest::newRow("a token in a sentence")
            << Options { { u"text"_s, u"My key is ghp_" + QString(36, u'a') + u" for now"_s } }
            << Options { { u"text"_s, u"My key is  for now"_s } };
        QTest::newRow("a token at the end of a line") << Options {
            { u"text"_s, u"Deploy with ghp_" + QString(36, u'a') + u"\nthen restart\r\nDone"_s }
        } << Options { { u"text"_s, u"Deploy with \nthen restart\r\nDone"_s } };
        QTest::newRow("a token in brackets at the end")
            << Options { { u"text"_s, u"Key (xoxb-1234567890-abcdefghij)."_s } }
            << Options { { u"text"_s, u"Key ()."_s } };
        QTest::newRow("ordinary text stays")
            << Options { { u"text"_s, u"Bring the code: 42. Headers: none."_s },
                         { u"headers"_s, u"Accept: */*"_s } }
            << Options { { u"text"_s, u"Bring the code: 42. Headers: none."_s },
                         { u"headers"_s, u"Accept: */*"_s } };
    }
    void leavesTheUsersSecretsBehind()
    {
        QFETCH(Options, options);
        QFETCH(Options, carried);
        const DockWidget widget { QUuid::createUuid(), u"notes"_s, u"Notes"_s, options };
        const Space space = SpaceExport::make(
            u"Work"_s, std::nullopt, DockConfiguration(), { widget },
            [](const QString &) { return std::nullopt; }, [](const QString &) { return std::nullopt; });
        QCOMPARE(space.widgets.size(), 1);
        QCOMPARE(space.widgets.first().options, carried);
    }

    // "code" is a sign-in's answer only where the address plainly is one; elsewhere it is a
    // country, a coupon or a page's own parameter, and stays.
    void takesACodeOnlyFromASignInsAnswer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("carried");

        const QString issued = u"SplxlOBeZQQYbYS6WxSbIA"_s;
        QTest::newRow("a word beside state") << u"https://shop.example.com/orders?state=shipped&code=DE"_s
                                             << u"https://shop.example.com/orders?state=shipped&code=DE"_s;
        QTest::newRow("a word after a page about signing in")
            << u"https://example.com/help/login-problems?code=DE"_s
            << u"https://example.com/help/login-problems?code=DE"_s;
        QTest::newRow("a word in a fragment alone")
            << u"https://shop.example.com/#code=DE"_s << u"https://shop.example.com/#code=DE"_s;
        QTest::newRow("a word after a sign-in's path")
            << u"https://shop.example.com/login?code=DE"_s << u"https://shop.example.com/login?code=DE"_s;
        QTest::newRow("a coupon with nothing of a sign-in")
            << u"https://shop.example.com/cart?code=SUMMER2024"_s
            << u"https://shop.example.com/cart?code=SUMMER2024"_s;
        QTest::newRow("an issued code after an ordinary path")
            << u"https://example.com/help/login-problems?code="_s + issued
            << u"https://example.com/help/login-problems?code="_s + issued;
        QTest::newRow("an issued code beside state") << u"https://app.example/done?state=af0ifjsldkj&code="_s
                + issued << u"https://app.example/done?state=af0ifjsldkj"_s;
        QTest::newRow("an issued code with a slash, encoded, beside state")
            << u"https://app.example/done?code=4%2F0AfJohXnF3qZ&state=x7Kq&scope=email"_s
            << u"https://app.example/done?state=x7Kq&scope=email"_s;
        QTest::newRow("an issued code after a sign-in's path")
            << u"https://app.example/login?code="_s + issued << u"https://app.example/login"_s;
        QTest::newRow("an issued code in a fragment alone")
            << u"https://app.example/#code="_s + issued + u"&state=1"_s << u"https://app.example/#state=1"_s;
        QTest::newRow("any code after a callback's path")
            << u"https://app.example/auth/callback?code=DE"_s << u"https://app.example/auth/callback"_s;
        QTest::newRow("any code after a callback's segment of one word")
            << u"https://app.example/oauth2callback?code=x1&lang=de"_s
            << u"https://app.example/oauth2callback?lang=de"_s;
        QTest::newRow("any code after an OpenID redirect's path")
            << u"https://app.example/signin-oidc?code=abc"_s << u"https://app.example/signin-oidc"_s;
        QTest::newRow("any code after a hash router's callback")
            << u"https://app.example/#/auth/redirect?code=abc&next=home"_s
            << u"https://app.example/#/auth/redirect?next=home"_s;
    }
    void takesACodeOnlyFromASignInsAnswer()
    {
        QFETCH(QString, address);
        QFETCH(QString, carried);
        // In a setting and in a title alike.
        const DockWidget widget { QUuid::createUuid(), u"notes"_s, address, { { u"page"_s, address } } };
        const Space space = SpaceExport::make(
            u"Work"_s, std::nullopt, DockConfiguration(), { widget },
            [](const QString &) { return std::nullopt; }, [](const QString &) { return std::nullopt; });
        QCOMPARE(space.widgets.size(), 1);
        QCOMPARE(space.widgets.first().options.value(u"page"_s), carried);
        QCOMPARE(space.widgets.first().title, carried);
    }

    // The Space's name, its author and its widgets' titles are the user's own texts, and carry
    // secrets as settings do: each loses them, and keeps the rest as it was.
    void carriesNoSecretInItsTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("carried");

        QTest::newRow("a Telegram bot's address in a title")
            << u"Work"_s << u"Ada"_s
            << u"Alerts via https://api.telegram.org/bot123456789:AAs3cretT0ken_AbCdEfGhIjKlMnOpQrStU/sendMessage"_s
            << u"s3cretT0ken"_s << u"Alerts via https://api.telegram.org//sendMessage"_s;
        QTest::newRow("a GitHub token in a title")
            << u"Work"_s << u"Ada"_s << u"CI github_pat_11ABCDEFG0_s3cretT0ken"_s + u"x"_s.repeated(40)
            << u"s3cretT0ken"_s << u"CI "_s;
        QTest::newRow("a Google key in a title")
            << u"Work"_s << u"Ada"_s << u"Maps AIzaSyA-s3cretT0ken_abcdefghijklmnopqrs key"_s
            << u"s3cretT0ken"_s << u"Maps  key"_s;
        QTest::newRow("an Azure account key in a title")
            << u"Work"_s << u"Ada"_s
            << u"Backups DefaultEndpointsProtocol=https;AccountName=dock;AccountKey=s3cretT0ken+Ab/Cd==;"
               u"EndpointSuffix=core.windows.net"_s
            << u"s3cretT0ken"_s
            << u"Backups DefaultEndpointsProtocol=https;AccountName=dock;EndpointSuffix=core.windows.net"_s;
        QTest::newRow("a Slack token in the name")
            << u"Team xoxb-1234567890-1234567890123-s3cretT0kenAbCdEfGhIjKl"_s << u"Ada"_s << u"Notes"_s
            << u"s3cretT0ken"_s << u"Notes"_s;
        QTest::newRow("a token in the author")
            << u"Work"_s << u"Ada (ghp_s3cretT0ken"_s + u"a"_s.repeated(25) + u")"_s << u"Notes"_s
            << u"s3cretT0ken"_s << u"Notes"_s;
        QTest::newRow("a password in an address in the name")
            << u"Dashboards https://ada:s3cretT0ken@grafana.example.com/d/1"_s << u"Ada"_s << u"Notes"_s
            << u"s3cretT0ken"_s << u"Notes"_s;
        QTest::newRow("texts without a secret")
            << u"مساحة عربية 👩🏽‍💻"_s << u"Ada [work]"_s << u"{Weather} in Oslo"_s
            << QString() << u"{Weather} in Oslo"_s;
    }
    void carriesNoSecretInItsTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, author);
        QFETCH(QString, title);
        QFETCH(QString, secret);
        QFETCH(QString, carried);
        const DockWidget widget { QUuid::createUuid(), u"notes"_s, title, {} };
        const Space space = SpaceExport::make(
            name, author, DockConfiguration(), { widget }, [](const QString &) { return std::nullopt; },
            [](const QString &) { return std::nullopt; });
        QCOMPARE(space.widgets.size(), 1);
        QCOMPARE(space.widgets.first().title, carried);
        const QString written = QString::fromUtf8(JsonWriter::write(space.toJson()));
        if (!secret.isEmpty()) {
            QVERIFY2(!written.contains(secret), qPrintable(written));
            return;
        }
        QCOMPARE(space.name, name);
        QCOMPARE(space.author, author);
    }

    // A value as a widget's reader would read it: each row is one option of a widget. A row with
    // a secret names the text that must appear nowhere in the Space; a row without one must be
    // carried as it is.
    void carriesNoSecretInAnyShape_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("secret");

        QTest::newRow("headers as a JSON list")
            << u"headers"_s
            << uR"([{"name":"Accept","value":"application/json"},)"
               uR"({"name":"Authorization","value":"Bearer s3cretT0ken"}])"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("headers nested in a JSON object")
            << u"request"_s << uR"({"method":"GET","headers":{"Authorization":"Basic s3cretT0ken"}})"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("a JSON list of name and value pairs with a key")
            << u"params"_s << uR"([{"key":"X-Api-Key","value":"s3cretT0ken"}])"_s << u"s3cretT0ken"_s;
        QTest::newRow("headers joined by semicolons")
            << u"headers"_s << u"Accept: application/json; Authorization: Bearer s3cretT0ken"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("a cookie header and the pairs after it")
            << u"headers"_s << u"Cookie: theme=dark; s3cretName=s3cretT0ken"_s << u"s3cretT0ken"_s;
        QTest::newRow("a header under a key that does not say so")
            << u"extra"_s << u"Proxy-Authorization: Digest s3cretT0ken"_s << u"s3cretT0ken"_s;
        QTest::newRow("a bearer token on its own")
            << u"value"_s << u"Bearer s3cretT0ken.eyJzdWIiOjF9"_s << u"s3cretT0ken"_s;
        QTest::newRow("addresses in a JSON list")
            << u"feeds"_s
            << uR"(["https://a.example/feed.json","https://b.example/feed?access_token=s3cretT0ken"])"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("addresses joined by a comma")
            << u"feeds"_s << u"https://a.example/x?q=1,https://b.example/feed?token=s3cretT0ken"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("a signature as a path parameter")
            << u"stream"_s << u"https://cdn.example/video.mp4;sig=s3cretT0ken;exp=99"_s << u"s3cretT0ken"_s;
        QTest::newRow("a session as a path parameter")
            << u"shop"_s << u"https://shop.example/cart;jsessionid=s3cretT0ken?item=4"_s << u"s3cretT0ken"_s;
        QTest::newRow("PHPSESSID in a query")
            << u"forum"_s << u"https://forum.example/index.php?PHPSESSID=s3cretT0ken&t=9"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("sid in a query")
            << u"page"_s << u"https://x.example/a?sid=s3cretT0ken"_s << u"s3cretT0ken"_s;
        QTest::newRow("a session cookie pair")
            << u"text"_s << u"theme=dark; PHPSESSID=s3cretT0ken"_s << u"s3cretT0ken"_s;
        QTest::newRow("a user and password in an encoded address in a parameter")
            << u"link"_s
            << u"https://go.example/r?to=https%3A%2F%2Falice%3As3cretT0ken%40intranet.example%2F"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("a user and password in an encoded address")
            << u"link"_s << u"https%3A%2F%2Falice%3As3cretT0ken%40intranet.example%2Fdash"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("a token in an address encoded twice")
            << u"link"_s << u"https%253A%252F%252Fx.example%252F%253Ftoken%253Ds3cretT0ken"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("the key credentials")
            << u"credentials"_s << u"alice:s3cretT0ken"_s << u"s3cretT0ken"_s;
        QTest::newRow("the key bearer") << u"bearer"_s << u"s3cretT0ken"_s << u"s3cretT0ken"_s;
        QTest::newRow("the key passphrase") << u"passphrase"_s << u"s3cretT0ken"_s << u"s3cretT0ken"_s;
        QTest::newRow("credentials as a JSON member")
            << u"login"_s << uR"({"server":"mail.example","credentials":{"user":"a","pass":"s3cretT0ken"}})"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("text framed as JSON that does not read as JSON")
            << u"headers"_s << u"{'Authorization': 'Bearer s3cretT0ken'}"_s << u"s3cretT0ken"_s;
        QTest::newRow("JSON nested past reading")
            << u"data"_s << QString(u"["_s.repeated(40) + u"\"s3cretT0ken\""_s + u"]"_s.repeated(40))
            << u"s3cretT0ken"_s;

        // Secrets known by their shape, under a key that does not say so.
        QTest::newRow("a user and password in Base64 alone")
            << u"value"_s << u"YWxpY2U6czNjcmV0VDBrZW4="_s << u"YWxpY2U6czNjcmV0VDBrZW4="_s;
        QTest::newRow("a JSON Web Token alone")
            << u"value"_s << u"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.s3cretT0kenSignature_x"_s
            << u"s3cretT0kenSignature_x"_s;
        QTest::newRow("an OAuth code in a hash router's fragment")
            << u"callback"_s << u"https://app.example/#/callback?code=s3cretT0ken&state=1"_s << u"s3cretT0ken"_s;
        QTest::newRow("a Slack webhook")
            << u"notify"_s << u"https://hooks.slack.com/services/T01ABCDEF/B01ABCDEF/s3cretT0kenAbCdEf123456"_s
            << u"s3cretT0kenAbCdEf123456"_s;
        QTest::newRow("a Discord webhook")
            << u"notify"_s
            << u"https://discord.com/api/webhooks/123456789012345678/s3cretT0ken-AbCdEf_123456789xyz"_s
            << u"s3cretT0ken-AbCdEf_123456789xyz"_s;
        QTest::newRow("a webhook of another host in prose")
            << u"text"_s << u"Post to (https://chat.example/services/T0/B0/s3cretT0ken12345678) daily"_s
            << u"s3cretT0ken12345678"_s;
        QTest::newRow("a webhook in a JSON list")
            << u"hooks"_s << uR"(["https://hooks.zapier.com/hooks/catch/123456/s3c4e7x/"])"_s
            << u"s3c4e7x"_s;
        QTest::newRow("a Telegram bot token in an address path")
            << u"notify"_s
            << u"https://api.telegram.org/bot123456:AAs3cretT0ken_AbCdEfGhIjKlMnOpQrStU/sendMessage?chat_id=42"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("a Telegram bot token in a note")
            << u"text"_s << u"Post with bot1234567890:AAs3cretT0ken-AbCdEfGhIjKlMnOpQrStU daily."_s
            << u"s3cretT0ken"_s;
        QTest::newRow("a Twilio API key alone")
            << u"value"_s << u"SK0123456789abcdef0123456789abcdef"_s << u"0123456789abcdef0123456789abcdef"_s;
        QTest::newRow("a Twilio API key in a note")
            << u"text"_s << u"Texts go out with SK0123456789ABCDEF0123456789ABCDEF, not the old one."_s
            << u"0123456789ABCDEF0123456789ABCDEF"_s;
        QTest::newRow("an Azure connection string in an address path")
            << u"feed"_s
            << u"https://relay.example/DefaultEndpointsProtocol=https;AccountName=dock;"
               u"AccountKey=Ab+Cd/EfGhIjKlMnOp/s3cretT0ken+QrStUvWxYz0123456789==;EndpointSuffix=core.windows.net"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("an account key as a segment of an address path")
            << u"feed"_s << u"https://relay.example/AccountKey=s3cretT0kenAbCdEf0123456789/feed.json"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("an Azure connection string in a query")
            << u"feed"_s
            << u"https://relay.example/blob?conn=DefaultEndpointsProtocol%3Dhttps%3BAccountName%3Ddock%3B"
               u"AccountKey%3Ds3cretT0ken%2BAb%2FCd%3D%3D"_s
            << u"s3cretT0ken"_s;
        QTest::newRow("a sign-in's code beside its state")
            << u"back"_s << u"https://app.example/done?state=1&code=s3cretT0ken"_s << u"s3cretT0ken"_s;
        QTest::newRow("a sign-in's code on a callback path")
            << u"back"_s << u"https://app.example/oauth2/callback?code=s3cretT0ken"_s << u"s3cretT0ken"_s;
        QTest::newRow("a sign-in's code in a fragment")
            << u"back"_s << u"https://app.example/#code=s3cretT0ken"_s << u"s3cretT0ken"_s;
        for (const QString &token :
             QStringList { u"ghp_"_s + u"s3cretT0ken"_s.repeated(3) + u"abc"_s,
               u"github_pat_11ABCDEFG0_s3cretT0ken"_s + u"x"_s.repeated(40),
               u"xoxb-1234567890-1234567890123-s3cretT0kenAbCdEfGhIjKl"_s,
               u"xapp-1-A0123456789-s3cretT0ken"_s,
               u"sk-proj-s3cretT0kenAbCdEfGhIjKlMnOpQrSt"_s, u"sk-ant-api03-s3cretT0ken_AbCdEfGhIjKl"_s,
               u"sk_live_s3cretT0kenAbCdEfGh"_s, u"AKIAS3CRETT0KEN4EXAM"_s,
               u"glpat-s3cretT0ken_AbCdEfGhIj"_s, u"AIzaSyA-s3cretT0ken_abcdefghijklmnopqrs"_s,
               u"npm_s3cretT0ken"_s + u"a"_s.repeated(25), u"hf_s3cretT0ken"_s + u"b"_s.repeated(25),
               u"123456789:AAs3cretT0ken_AbCdEfGhIjKlMnOpQrStU"_s,
               u"-----BEGIN OPENSSH PRIVATE KEY-----\ns3cretT0ken\n-----END OPENSSH PRIVATE KEY-----"_s }) {
            const QString secret = token.contains(u"AKIA"_s) ? token : u"s3cretT0ken"_s;
            QTest::addRow("the token %s alone", qPrintable(token.left(token.indexOf(u"s3cret"_s, 0, Qt::CaseInsensitive))))
                << u"value"_s << token << secret;
            QTest::addRow("the token %s in a note", qPrintable(token.left(token.indexOf(u"s3cret"_s, 0, Qt::CaseInsensitive))))
                << u"text"_s << u"Use "_s + token + u" for the build."_s << secret;
        }

        QTest::newRow("a city") << u"city"_s << u"Oslo"_s << QString();
        QTest::newRow("a note with semicolons and commas")
            << u"text"_s << u"Meeting at 10:00; bring the slides, and coffee & cake."_s << QString();
        QTest::newRow("a time zone") << u"timezone"_s << u"Europe/Oslo"_s << QString();
        QTest::newRow("a dotted JSON path") << u"field"_s << u"results.0.metrics.0"_s << QString();
        QTest::newRow("an address with ordinary parameters")
            << u"endpoint"_s << u"https://api.example.com/v1/stats?period=30d&metrics=visitors#top"_s
            << QString();
        QTest::newRow("an address with a path parameter")
            << u"endpoint"_s << u"https://api.example.com/v1;v=2/stats"_s << QString();
        QTest::newRow("an encoded search")
            << u"endpoint"_s << u"https://search.example/?q=weather%20in%20oslo%2C%20today"_s << QString();
        QTest::newRow("a list of addresses")
            << u"urls"_s << u"https://a.example/x\nhttps://b.example/y?page=2"_s << QString();
        QTest::newRow("headers without a secret")
            << u"headers"_s << uR"({"Accept":"application/json","X-Client":"dock"})"_s << QString();
        QTest::newRow("a to-do in brackets") << u"text"_s << u"[x] buy milk"_s << QString();
        QTest::newRow("a mail address") << u"mail"_s << u"mailto:alice@example.com"_s << QString();
        QTest::newRow("sessions of a routine") << u"sessions"_s << u"4"_s << QString();
        QTest::newRow("a hash router's address")
            << u"page"_s << u"https://app.example/#/settings?tab=2"_s << QString();
        QTest::newRow("an address with brackets in its path")
            << u"page"_s << u"https://en.wikipedia.org/wiki/Oslo_(city)?action=history"_s << QString();
        QTest::newRow("an address under services")
            << u"page"_s << u"https://example.com/services/web-hosting"_s << QString();
        QTest::newRow("an address of a hooks host")
            << u"page"_s << u"https://hooks.example/docs/getting-started"_s << QString();
        QTest::newRow("a word in the Base64 alphabet") << u"text"_s << u"Thursday abcdefgh"_s << QString();
        QTest::newRow("a build number") << u"build"_s << u"sk-8 AKIA build 2026-12-16"_s << QString();
        QTest::newRow("a code that answers no sign-in")
            << u"endpoint"_s << u"https://shop.example.com/products?category=lamps&sort=price&code=DE"_s
            << QString();
        QTest::newRow("a code in a hash router's page")
            << u"page"_s << u"https://app.example/#/products?code=DE&sort=price"_s << QString();
        QTest::newRow("a bot's name in an address")
            << u"page"_s << u"https://example.com/bot123456/help"_s << QString();
    }
    void carriesNoSecretInAnyShape()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, secret);
        const DockWidget widget { QUuid::createUuid(), u"notes"_s, u"Notes"_s, { { key, value } } };
        const Space space = SpaceExport::make(
            u"Work"_s, std::nullopt, DockConfiguration(), { widget },
            [](const QString &) { return std::nullopt; }, [](const QString &) { return std::nullopt; });
        QCOMPARE(space.widgets.size(), 1);
        if (secret.isEmpty()) {
            QCOMPARE(space.widgets.first().options, (Options { { key, value } }));
            return;
        }
        const QString written = QString::fromUtf8(JsonWriter::write(space.toJson()));
        QVERIFY2(!written.contains(secret), qPrintable(written));
    }
};

QTEST_MAIN(SpaceExportTest)
#include "SpaceExportTest.moc"
