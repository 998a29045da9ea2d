#include "services/connection/OAuthSignIn.h"

#include "model/configuration/WidgetOption.h"
#include "services/connection/Keychain.h"
#include "services/connection/OAuthRecord.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentialStore.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// The data tables pass providers through addColumn and QFETCH, which need the type known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(OAuthProvider)

namespace {

// The fixed id ties the sign-in to its widget: endings() gives out the stored widget only when
// asked for this id.
const QUuid oauthSignInWidgetId = QUuid::fromString(u"0E984725-C51C-4BF4-9960-E1C80E27ABA0"_s);

// Follows the authorization page back to the loopback address with the page's state and the
// given query ("code=..." or "error=...").
void oauthSignInRedirect(const QUrl &page, const QByteArray &query, QObject *context)
{
    // The redirect address is itself a parameter of the page and is percent-encoded there, so it
    // must be fully decoded before it can be parsed as a URL.
    const QUrlQuery items(page);
    const QUrl redirect(items.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
    const QByteArray request = "GET /callback?state="
        + QUrl::toPercentEncoding(items.queryItemValue(u"state"_s, QUrl::FullyDecoded)) + "&" + query
        + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(redirect.port()) + "\r\n\r\n";
    // The function returns before the connection exists, because the listener needs the event loop
    // to accept it. The socket therefore belongs to the context, and the lambda keeps its own copy
    // of the request.
    auto *socket = new QTcpSocket(context);
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket, request] { socket->write(request); });
    socket->connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
}

} // namespace

// The tests share only m_server. A handler stays installed until the next one replaces it, so a
// test that needs a token answer sets its own first.
class OAuthSignInTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them if it fails, so a server that could
    // not start is reported once.
    void initTestCase() { QVERIFY(m_server.isListening()); }

    // Each row changes one condition of an attempt that would otherwise succeed and names the
    // message it must end with. A message beginning with "Connected" also marks the row as a
    // success for the checks in endings().
    void endings_data()
    {
        QTest::addColumn<OAuthProvider>("provider");
        // What the browser does: "code", "error", or "none" when it cannot be opened.
        QTest::addColumn<QString>("browser");
        QTest::addColumn<int>("tokenStatus");
        QTest::addColumn<QString>("dropboxPath");
        QTest::addColumn<bool>("widgetKept");
        QTest::addColumn<bool>("keyringWorks");
        QTest::addColumn<QString>("message");

        const QString connected = u"Connected. Offline access is saved in the keyring."_s;
        QTest::newRow("gmail") << OAuthProvider::gmail << u"code"_s << 200 << QString() << true << true
                               << connected;
        QTest::newRow("dropbox in a folder")
            << OAuthProvider::dropbox << u"code"_s << 200 << u"/Photos"_s << true << true << connected;
        QTest::newRow("browser not opened") << OAuthProvider::gmail << u"none"_s << 200 << QString() << true
                                            << true << u"The browser could not be opened."_s;
        QTest::newRow("declined") << OAuthProvider::gmail << u"error"_s << 200 << QString() << true << true
                                  << u"Sign-in was declined or cancelled."_s;
        QTest::newRow("token exchange refused")
            << OAuthProvider::gmail << u"code"_s << 401 << QString() << true << true
            << u"The service credential expired or was rejected. Reconnect in Connection Settings."_s;
        // "Photos" lacks the leading slash that "/Photos" has in the row above, so the attempt
        // must end with the path message although the browser and the server would both play
        // along.
        QTest::newRow("dropbox path refused")
            << OAuthProvider::dropbox << u"code"_s << 200 << u"Photos"_s << true << true
            << u"A Dropbox folder path starts with /, or is empty for root."_s;
        // The widget is missing from the store, so there is nothing to connect and the attempt
        // ends as if it had been cancelled.
        QTest::newRow("widget deleted meanwhile") << OAuthProvider::gmail << u"code"_s << 200 << QString()
                                                  << false << true << u"Sign-in cancelled."_s;
        QTest::newRow("no keyring")
            << OAuthProvider::gmail << u"code"_s << 200 << QString() << true << false
            << u"The keyring could not save the credential. Start or unlock your desktop's keyring (the Secret Service, such as GNOME Keyring or KWallet), then try again."_s;
    }
    void endings()
    {
        QFETCH(OAuthProvider, provider);
        QFETCH(QString, browser);
        QFETCH(int, tokenStatus);
        QFETCH(QString, dropboxPath);
        QFETCH(bool, widgetKept);
        QFETCH(bool, keyringWorks);
        QFETCH(QString, message);

        // The status is captured by value because the server, and with it the handler, outlives
        // this function.
        m_server.setHandler([tokenStatus](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(
                tokenStatus,
                tokenStatus == 200 ? R"({"access_token":"acc","refresh_token":"ref","expires_in":3600})"
                                   : R"({"error":"invalid_client"})"));
        });
        MemoryCredentialStore credentials;
        if (!keyringWorks) {
            credentials.fail(MemoryCredentialStore::Operation::Write, -1);
        }
        Keychain keychain(credentials);
        ManualClock clock;
        DockWidget stored { oauthSignInWidgetId,
                            provider == OAuthProvider::dropbox ? u"dropbox"_s : u"gmailLatest"_s,
                            u"Mail"_s,
                            {} };
        // A null path means that the row sets no option at all, which differs from an option
        // holding an empty path.
        if (!dropboxPath.isNull()) {
            stored.options.insert(u"dropboxPath"_s, dropboxPath);
        }
        QList<DockWidget> applied;

        OAuthSignIn::Environment environment;
        environment.keychain = &keychain;
        environment.clock = &clock;
        // Returning false stands for a browser that cannot be opened. Otherwise the redirect is
        // only started here and arrives once events run.
        environment.openBrowser = [this, browser](const QUrl &page) {
            if (browser == u"none"_s) {
                return false;
            }
            oauthSignInRedirect(page, browser == u"code"_s ? "code=the-code" : "error=access_denied", this);
            return true;
        };
        // The lambda refers to local variables, which are declared before signIn and so are
        // destroyed after it.
        environment.storedWidget = [&](const QUuid &id) -> std::optional<DockWidget> {
            if (!widgetKept || id != stored.id) {
                return std::nullopt;
            }
            return stored;
        };
        environment.apply = [&applied](const DockWidget &widget) { applied.append(widget); };
        // Only the token address is replaced. The other endpoints stay those of the provider,
        // which is why the test can check the real service address in the widget later.
        environment.endpoints = [this](OAuthProvider of) {
            OAuthEndpoints endpoints = OAuthEndpoints::of(of);
            endpoints.token = m_server.url(u"/token"_s).toString();
            return endpoints;
        };

        OAuthSignIn signIn(oauthSignInWidgetId, provider, environment);
        signIn.setClientID(u"client"_s);
        signIn.setClientSecret(provider == OAuthProvider::gmail ? u"secret"_s : QString());
        signIn.connectInBrowser();
        // The attempt is over when isConnecting() turns false, whether it worked or not; the
        // message then tells which.
        QVERIFY(QTest::qWaitFor([&] { return !signIn.isConnecting(); }, 10'000));
        QCOMPARE(signIn.message(), message);

        const bool success = message.startsWith(u"Connected"_s);
        QCOMPARE(applied.size(), success ? 1 : 0);
        // The write failure set for the row without a keyring is lifted before the store is
        // inspected.
        credentials.clearFailures();
        QCOMPARE(QCoro::waitFor(keychain.accounts()).size(), success ? 1 : 0);
        // The secret field empties only after a sign-in that worked.
        QCOMPARE(signIn.clientSecret().isEmpty(), success || provider != OAuthProvider::gmail);
        // For gmail this holds even after a success has emptied the secret, since the client ID
        // alone is enough there.
        QCOMPARE(signIn.canConnect(), true);
        if (success) {
            const DockWidget &connected = applied.first();
            QCOMPARE(connected.options.value(WidgetOption::connectionMode), u"native"_s);
            QCOMPARE(connected.options.value(WidgetOption::endpoint),
                     provider == OAuthProvider::dropbox
                         ? u"https://api.dropboxapi.com/2/files/list_folder"_s
                         : u"https://gmail.googleapis.com/gmail/v1/users/me/labels/INBOX"_s);
            // The path must come through unchanged. For gmail both sides are null, so the sign-in
            // must not add the option either.
            QCOMPARE(connected.options.value(u"dropboxPath"_s), dropboxPath);
            QCOMPARE(connected.title, stored.title);
            // The account is worked out from the applied widget, not the stored one, so this also
            // shows that the new options lead to the saved record.
            const std::optional<OAuthRecord> record = OAuthRecord::fromJson(
                QCoro::waitFor(keychain.read(Keychain::account(connected)))->toUtf8());
            QVERIFY(record);
            QCOMPARE(record->provider, provider);
            // The clock never moves in this test, so the expiry is exactly the 3600 seconds of the
            // token answer after now.
            QCOMPARE(record->expires, clock.now().addSecs(3600));
            const QByteArray form = m_server.requests().constLast().body;
            // The secret must be sent when one was typed and must not appear for dropbox, which
            // has none here.
            QCOMPARE(form.contains("client_secret=secret"), provider == OAuthProvider::gmail);
        }
    }

    // The rows set out what each provider demands: gmail and dropbox can do without a secret,
    // tiktok needs both fields. An ID of two spaces counts, so the text is not trimmed before the
    // check.
    void connectNeedsTheFieldsAsTyped_data()
    {
        QTest::addColumn<OAuthProvider>("provider");
        QTest::addColumn<QString>("clientID");
        QTest::addColumn<QString>("clientSecret");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("gmail without secret") << OAuthProvider::gmail << u"id"_s << QString() << true;
        QTest::newRow("gmail without id") << OAuthProvider::gmail << QString() << u"s"_s << false;
        QTest::newRow("blank id counts as typed") << OAuthProvider::dropbox << u"  "_s << QString() << true;
        QTest::newRow("tiktok without secret") << OAuthProvider::tiktok << u"key"_s << QString() << false;
        QTest::newRow("tiktok with both") << OAuthProvider::tiktok << u"key"_s << u"s"_s << true;
    }
    void connectNeedsTheFieldsAsTyped()
    {
        QFETCH(OAuthProvider, provider);
        QFETCH(QString, clientID);
        QFETCH(QString, clientSecret);
        QFETCH(bool, enabled);
        // An empty environment is enough, because canConnect() is asked without starting an
        // attempt.
        OAuthSignIn signIn(oauthSignInWidgetId, provider, {});
        signIn.setClientID(clientID);
        signIn.setClientSecret(clientSecret);
        QCOMPARE(signIn.canConnect(), enabled);
    }

    void cancelledAttemptWritesNothingLater()
    {
        MemoryCredentialStore credentials;
        Keychain keychain(credentials);
        ManualClock clock;
        QList<QUrl> pages;
        int applied = 0;
        OAuthSignIn::Environment environment;
        environment.keychain = &keychain;
        environment.clock = &clock;
        // The page is recorded but never followed, so no redirect arrives and the attempt stays
        // open until it is cancelled.
        environment.openBrowser = [&pages](const QUrl &page) {
            pages.append(page);
            return true;
        };
        environment.storedWidget = [](const QUuid &id) {
            return std::optional<DockWidget>(DockWidget { id, u"gmailLatest"_s, {}, {} });
        };
        environment.apply = [&applied](const DockWidget &) { ++applied; };
        OAuthSignIn signIn(oauthSignInWidgetId, OAuthProvider::gmail, environment);
        signIn.setClientID(u"client"_s);
        signIn.connectInBrowser();
        signIn.cancel();
        QCOMPARE(signIn.message(), u"Sign-in cancelled."_s);
        QVERIFY(!signIn.isConnecting());
        // A second attempt gets its own listener; the first one's ending changed nothing of it.
        signIn.connectInBrowser();
        QVERIFY(signIn.isConnecting());
        QCOMPARE(signIn.message(), u"Complete sign-in in your browser."_s);
        // No events have run up to this point, so both pages must have been opened during the
        // calls themselves.
        QCOMPARE(pages.size(), 2);
        // With a new state for each attempt, a late redirect from the first page cannot complete
        // the second one.
        QVERIFY(QUrlQuery(pages.at(0)).queryItemValue(u"state"_s)
                != QUrlQuery(pages.at(1)).queryItemValue(u"state"_s));
        // The wait gives the cancelled attempt time to finish unwinding; only then do the checks
        // show that it did not disturb its successor.
        QTest::qWait(50);
        QVERIFY(signIn.isConnecting());
        QCOMPARE(applied, 0);
        QVERIFY(QCoro::waitFor(keychain.accounts()).isEmpty());
    }

    // Cancelled, or closed, while the keyring still saves the record: nothing of the attempt
    // stays, neither the record nor the widget's connection.
    void endedWhileTheKeyringSavesKeepsNothing_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("cancelled") << false;
        QTest::newRow("panel closed") << true;
    }
    void endedWhileTheKeyringSavesKeepsNothing()
    {
        QFETCH(bool, closed);
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(200, R"({"access_token":"acc","refresh_token":"ref","expires_in":3600})"));
        });
        MemoryCredentialStore credentials;
        Keychain keychain(credentials);
        ManualClock clock;
        int applied = 0;
        OAuthSignIn::Environment environment;
        environment.keychain = &keychain;
        environment.clock = &clock;
        environment.openBrowser = [this](const QUrl &page) {
            oauthSignInRedirect(page, "code=the-code", this);
            return true;
        };
        environment.storedWidget = [](const QUuid &id) {
            return std::optional<DockWidget>(DockWidget { id, u"dropbox"_s, {}, {} });
        };
        environment.apply = [&applied](const DockWidget &) { ++applied; };
        environment.endpoints = [this](OAuthProvider of) {
            OAuthEndpoints endpoints = OAuthEndpoints::of(of);
            endpoints.token = m_server.url(u"/token"_s).toString();
            return endpoints;
        };
        // The pointer lets the test destroy the object in the middle of an attempt, as closing the
        // panel would.
        auto signIn = std::make_unique<OAuthSignIn>(oauthSignInWidgetId, OAuthProvider::dropbox, environment);
        signIn->setClientID(u"client"_s);
        // The store must be held before the attempt starts, or the save could finish before the
        // test gets to interrupt it.
        credentials.hold();
        signIn->connectInBrowser();
        // A waiting operation means that the token exchange is done and the attempt now hangs on
        // the keyring, the moment this test is about.
        QVERIFY2(QTest::qWaitFor([&] { return credentials.waiting() > 0; }, 10'000),
                 qPrintable(signIn->message()));
        if (closed) {
            signIn.reset();
        } else {
            signIn->cancel();
        }
        credentials.release();
        // The check is repeated because a record may still be saved after the release and be
        // removed a little later.
        QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(keychain.accounts()).isEmpty(), 10'000);
        QCOMPARE(applied, 0);
        // In the closed case the pointer is null, so the message can be read only after a cancel.
        if (!closed) {
            QCOMPARE(signIn->message(), u"Sign-in cancelled."_s);
            QVERIFY(!signIn->isConnecting());
        }
    }

private:
    // One listening server serves all the tests, and its list of requests goes on across them,
    // which is why endings() looks at the last entry.
    HttpsTestServer m_server;
};

QTEST_GUILESS_MAIN(OAuthSignInTest)
#include "OAuthSignInTest.moc"
