/*
 * Tests signing in with OAuth from the view, through a pretend browser, a local HTTPS server for
 * the token request and a real keyring service. Connecting hands an authorization page to the
 * browser, which calls back to the view's loopback listener; the code it brings is exchanged for
 * tokens, the record goes to the keyring, and the widget in the store is switched over. Everything
 * runs in one event loop, so the tests wait for the end state. A fresh store and keyring service
 * name for each test keep them apart.
 */
#include "ui/panels/sections/OAuthConnectView.h"

#include "model/configuration/WidgetOption.h"
#include "platform/secrets/SecretServiceCredentialStore.h"
#include "services/connection/Keychain.h"
#include "services/connection/OAuthRecord.h"
#include "services/connection/OAuthSignIn.h"
#include "support/HttpsTestServer.h"
#include "support/TestStore.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// A browser that, once given the authorization page, follows the provider's redirect back to
// the loopback address with a code and the page's state.
struct OAuthConnectBrowser
{
    // The last page handed over; the tests read the view's request parameters from its query.
    QUrl opened;
    // When false the browser opens the page and does nothing more, which leaves the sign-in
    // waiting.
    bool redirects = true;
    // What the listener sent back, gathered over as many reads as it takes.
    QByteArray answer;

    // Returns before anything is sent: the socket connects and writes later, from the event loop.
    // The context owns the socket.
    bool open(const QUrl &page, QObject *context)
    {
        opened = page;
        if (!redirects) {
            return true;
        }
        const QUrlQuery query(page);
        // The address is percent-encoded within the page's query and has to be decoded before it
        // can be used as a URL.
        const QUrl redirect(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
        // The state was decoded when read, so it is encoded again. The code carries an encoded
        // slash, which shows whether the listener decodes it.
        const QByteArray target = "/callback?state="
            + QUrl::toPercentEncoding(query.queryItemValue(u"state"_s, QUrl::FullyDecoded))
            + "&code=c0de%2F1";
        auto *socket = new QTcpSocket(context);
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, target, redirect] {
            socket->write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:"
                          + QByteArray::number(redirect.port()) + "\r\n\r\n");
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { answer += socket->readAll(); });
        socket->connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        return true;
    }
};

} // namespace

class OAuthConnectViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips every test in the class, so without the private keyring nothing is
        // written to the user's own.
        if (qEnvironmentVariable("HALVORN_PRIVATE_KEYRING") != "1"_L1) {
            QSKIP("Needs the private keyring of with-keyring.sh");
        }
        QVERIFY(m_server.isListening());
        // Gives the same successful token reply to whatever is asked; the tests inspect the
        // recorded request instead.
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(
                200, "{\"access_token\":\"ya29.fresh\",\"refresh_token\":\"1//keep\",\"expires_in\":3599}"));
        });
    }

    void init()
    {
        m_test = std::make_unique<TestStore>();
        m_test->environment.credentials = &m_keyring;
        // The random part gives each run of a test its own service name, so it never finds entries
        // left by another.
        m_test->environment.credentialService
            = u"com.brackenfold.Halvorn.tests."_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_store = &m_test->create();
        m_store->add(u"gmailLatest"_s);
        // A copy from before any sign-in, given to the view and compared with the store later.
        m_widget = m_store->widgets().constLast();
        // Forgets the previous page and answer, and turns redirects back on after the cancel test.
        m_browser = OAuthConnectBrowser {};
    }

    // A screen reader names each field by what it asks for, the text its placeholder shows.
    void theFieldsAreNamedByWhatTheyAskFor_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("clientID");
        QTest::addColumn<QString>("secret");
        QTest::newRow("Gmail") << int(OAuthProvider::gmail) << u"Desktop OAuth client ID"_s
                               << u"Desktop OAuth client secret"_s;
        // An empty secret means that the view has no such field, so its pointer is null.
        QTest::newRow("Dropbox") << int(OAuthProvider::dropbox) << u"Dropbox app key"_s << QString();
        QTest::newRow("TikTok") << int(OAuthProvider::tiktok) << u"TikTok client key"_s << u"TikTok client secret"_s;
    }

    void theFieldsAreNamedByWhatTheyAskFor()
    {
        QFETCH(int, provider);
        QFETCH(QString, clientID);
        QFETCH(QString, secret);
        OAuthConnectView view(*m_store, m_widget, OAuthProvider(provider), reach());
        QCOMPARE(view.clientIDField()->placeholderText(), clientID);
        QCOMPARE(QAccessible::queryAccessibleInterface(view.clientIDField())->text(QAccessible::Name), clientID);
        QCOMPARE(view.clientSecretField() != nullptr, !secret.isEmpty());
        // The check above has already settled whether the field should exist; this only avoids
        // using a null one.
        if (view.clientSecretField()) {
            QCOMPARE(QAccessible::queryAccessibleInterface(view.clientSecretField())->text(QAccessible::Name),
                     secret);
        }
    }

    void signInStoresTheRecordAndSwitchesTheWidget()
    {
        OAuthConnectView view(*m_store, m_widget, OAuthProvider::gmail, reach());
        view.show();
        QVERIFY(!view.connectButton()->isEnabled());
        view.clientIDField()->setText(u"my-client.apps"_s);
        // Gmail's secret is optional.
        QVERIFY(view.connectButton()->isEnabled());
        QTest::mouseClick(view.connectButton(), Qt::LeftButton);
        // An edit made while the browser is open is kept.
        DockWidget edited = m_widget;
        // The view still holds the widget as it was before this edit, so it has to add its options
        // to the stored widget and not write its own copy back.
        edited.title = u"Inbox"_s;
        m_store->update(edited);

        // The redirect, the listener's reply and the token exchange all take place while this
        // waits.
        QVERIFY(QTest::qWaitFor([&] { return !view.signIn().isConnecting(); }, 10'000));
        QCOMPARE(view.statusLabel()->text(), u"Connected. Offline access is saved in the keyring."_s);
        QCOMPARE(view.connectButton()->text(), u"Connect in Browser…"_s);
        QVERIFY(view.cancelButton()->isHidden());
        QVERIFY(m_browser.answer.startsWith("HTTP/1.1 200 OK"));

        const QUrlQuery page(m_browser.opened);
        QCOMPARE(m_browser.opened.host(), u"accounts.example.test"_s);
        QCOMPARE(page.queryItemValue(u"client_id"_s), u"my-client.apps"_s);
        QCOMPARE(page.queryItemValue(u"code_challenge_method"_s), u"S256"_s);

        // The server is shared by all tests, so only its latest request belongs to this sign-in.
        const HttpsTestServer::Request &exchange = m_server.requests().constLast();
        const QUrlQuery form(QString::fromUtf8(exchange.body));
        QCOMPARE(form.queryItemValue(u"grant_type"_s), u"authorization_code"_s);
        // The slash has come through the redirect and the form encoding unchanged.
        QCOMPARE(form.queryItemValue(u"code"_s, QUrl::FullyDecoded), u"c0de/1"_s);
        // OAuth requires the token request to repeat the redirect address of the authorization
        // request exactly.
        QCOMPARE(form.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded),
                 page.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
        // 43 characters is the shortest verifier PKCE allows, and the length of 32 bytes in
        // base64url without padding.
        QCOMPARE(form.queryItemValue(u"code_verifier"_s).size(), 43);
        // No secret was typed, so the parameter is left out and not sent empty.
        QVERIFY(!form.hasQueryItem(u"client_secret"_s));

        const DockWidget stored = m_store->widgets().constLast();
        QCOMPARE(stored.title, u"Inbox"_s);
        QCOMPARE(stored.options.value(WidgetOption::connectionMode), u"native"_s);
        QCOMPARE(stored.options.value(WidgetOption::endpoint),
                 u"https://gmail.googleapis.com/gmail/v1/users/me/labels/INBOX"_s);
        // Client and tokens live only in the keyring.
        QVERIFY(!stored.options.values().join(u' ').contains(u"my-client"_s));

        // The account name is worked out from the stored widget, so this reads the entry that the
        // widget itself would look up.
        const std::optional<QString> text
            = QCoro::waitFor(m_store->keychain().read(Keychain::account(stored)));
        QVERIFY(text);
        const std::optional<OAuthRecord> record = OAuthRecord::fromJson(text->toUtf8());
        QVERIFY(record);
        QCOMPARE(record->type, u"halvorn.oauth.v1"_s);
        QCOMPARE(record->clientID, u"my-client.apps"_s);
        QCOMPARE(record->accessToken, u"ya29.fresh"_s);
        QCOMPARE(record->refreshToken, u"1//keep"_s);
    }

    void cancelWritesNothing()
    {
        m_browser.redirects = false;
        OAuthConnectView view(*m_store, m_widget, OAuthProvider::gmail, reach());
        view.show();
        view.clientIDField()->setText(u"my-client"_s);
        view.clientSecretField()->setText(u"s3cret"_s);
        QTest::mouseClick(view.connectButton(), Qt::LeftButton);
        QVERIFY(view.signIn().isConnecting());
        QCOMPARE(view.connectButton()->text(), u"Waiting for browser…"_s);
        QVERIFY(!view.connectButton()->isEnabled());
        QVERIFY(!view.clientIDField()->isEnabled());
        QCOMPARE(view.statusLabel()->text(), u"Complete sign-in in your browser."_s);
        // Kept from before the cancel, because its port is needed to try the listener afterwards.
        const QUrl redirect(
            QUrlQuery(m_browser.opened).queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));

        QTest::mouseClick(view.cancelButton(), Qt::LeftButton);
        QCOMPARE(view.statusLabel()->text(), u"Sign-in cancelled."_s);
        QCOMPARE(view.connectButton()->text(), u"Connect in Browser…"_s);
        QVERIFY(view.cancelButton()->isHidden());
        // Cancelling keeps what was typed, so the user can try again at once.
        QCOMPARE(view.clientSecretField()->text(), u"s3cret"_s);

        // The listener is closed: the browser's late redirect reaches nothing.
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        // The socket has already left this state through connectToHost, so coming back to it means
        // that the attempt has ended.
        QVERIFY(QTest::qWaitFor([&] { return late.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QCOMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);
        QTest::qWait(50);
        // An empty list proves that nothing was written, since the service name is new for this
        // test.
        QVERIFY(QCoro::waitFor(m_store->keychain().accounts()).isEmpty());
        QCOMPARE(m_store->widgets().constLast(), m_widget);
        QCOMPARE(view.statusLabel()->text(), u"Sign-in cancelled."_s);
    }

private:
    // Replaces the view's ways to the outside: pages go to the pretend browser and tokens come
    // from the local server.
    OAuthConnectView::Reach reach()
    {
        OAuthConnectView::Reach reach;
        reach.openBrowser = [this](const QUrl &page) { return m_browser.open(page, this); };
        reach.endpoints = [this](OAuthProvider provider) {
            // Starts from the provider's own endpoints and swaps two addresses, so whatever else
            // they hold stays as in real use.
            OAuthEndpoints endpoints = OAuthEndpoints::of(provider);
            // This page is never loaded; the browser only reads its query.
            endpoints.authorization = u"https://accounts.example.test/o/oauth2/v2/auth"_s;
            endpoints.token = m_server.url(u"/token"_s).toString();
            return endpoints;
        };
        return reach;
    }

    HttpsTestServer m_server;
    // Declared before the test store, whose environment points at it, so that it is destroyed
    // after that store.
    SecretServiceCredentialStore m_keyring;
    std::unique_ptr<TestStore> m_test;
    AppStore *m_store = nullptr;
    DockWidget m_widget;
    OAuthConnectBrowser m_browser;
};

QTEST_MAIN(OAuthConnectViewTest)
#include "OAuthConnectViewTest.moc"
