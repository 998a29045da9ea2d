#include "services/spaces/SpaceExport.h"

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
                         { u"callback"_s, u"https://app.example/back?code=xyz&state=1"_s },
                         { u"page"_s, u"https://app.example/p?session=s&jwt=j&country_code=no#auth=z"_s } }
            << Options { { u"feed"_s,
                           u"https://b.s3.amazonaws.com/f.json?X-Amz-Algorithm=AWS4-HMAC-SHA256"
                           u"&X-Amz-Date=20260101T000000Z"_s },
                         { u"blob"_s, u"https://x.blob.core.windows.net/c/b.png?sv=2022-11-02"_s },
                         { u"callback"_s, u"https://app.example/back?state=1"_s },
                         { u"page"_s, u"https://app.example/p?country_code=no"_s } };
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
};

QTEST_MAIN(SpaceExportTest)
#include "SpaceExportTest.moc"
