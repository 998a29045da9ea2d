/*
 * Exercises Dub link creation in three stages: turning form fields into a JSON body, reading the
 * short link out of an answer, and sending the request with a saved key to a local HTTPS server.
 * Two helpers turn thrown errors into text, so a test compares one string whether the call
 * succeeded or was refused. The server, keychain and clock are members of one test object and keep
 * their state from test to test. For that reason request counts are compared with a count taken
 * beforehand, and each connected widget gets a fresh UUID.
 */
#include "services/direct/DubLinkCreation.h"

#include "model/common/DomainError.h"
#include "services/connection/Keychain.h"
#include "services/connection/OAuthRecord.h"
#include "services/connection/ServiceHTTPError.h"
#include "services/direct/DirectProvider.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentialStore.h"

#include <QJsonDocument>
#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An empty result means that nothing was thrown, so a DomainError with an empty message would look
// like success. Exceptions of other types pass through and fail the test.
QString dubFailure(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DomainError &error) {
        return error.message();
    }
    return QString();
}

// The task is taken by value so that this coroutine owns it until it finishes. Only errors that
// surface at the co_await are turned into text; one thrown while the caller is still building the
// arguments, for instance by DubLinkCreation::body, escapes. The "failed: " prefix keeps a refusal
// from being mistaken for a link.
QCoro::Task<QString> dubCreation(QCoro::Task<QUrl> creating)
{
    try {
        co_return (co_await creating).toString();
    } catch (const ServiceHTTPError &error) {
        co_return u"failed: "_s + error.message();
    } catch (const DomainError &error) {
        co_return u"failed: "_s + error.message();
    }
}

// A destination of exactly `bytes` UTF-8 bytes.
QString dubDestination(qsizetype bytes)
{
    // The head is 20 ASCII characters, so characters and bytes agree: 8192 gives 8172 times "a"
    // after it. Sizes below 20 would not come out exact.
    const QString head = u"https://example.com/"_s;
    return head + QString(bytes - head.size(), u'a');
}

} // namespace

class DubLinkCreationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs none of the test functions when initTestCase fails, so a server that could not
    // start is reported once, here.
    void initTestCase() { QVERIFY(m_server.isListening()); }

    // The "body" column holds one of two things: the member names of the expected JSON joined by
    // commas, or the sentence the form is refused with.
    void checksTheForm_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("body");
        const QString destinationRefusal
            = u"Enter a complete HTTP or HTTPS destination without embedded credentials."_s;
        const QString domainRefusal = u"Enter a short-link domain without a path or scheme."_s;
        const QString keyRefusal
            = u"Use letters, digits, dashes, underscores or slashes in the custom key."_s;
        // Each length limit is pinned by a pair of rows, the longest accepted value and one unit
        // more: 8192 bytes for the destination, 253 characters for the domain, 190 for the key.
        QTest::newRow("8,192 bytes") << dubDestination(8192) << QString() << QString() << u"url"_s;
        QTest::newRow("8,193 bytes") << dubDestination(8193) << QString() << QString() << destinationRefusal;
        QTest::newRow("253 characters")
            << u"https://a.io"_s << QString(253, u'd') << QString() << u"domain,url"_s;
        QTest::newRow("254 characters")
            << u"https://a.io"_s << QString(254, u'd') << QString() << domainRefusal;
        QTest::newRow("190 characters")
            << u"https://a.io"_s << QString() << QString(190, u'k') << u"key,url"_s;
        QTest::newRow("191 characters") << u"https://a.io"_s << QString() << QString(191, u'k') << keyRefusal;
        // Covers blanks around both destination and domain, a scheme in capitals, and a key using
        // an underscore, a slash and a dash. checksTheForm looks at the resulting values of this
        // row as well as its names.
        QTest::newRow("trimmed, capital scheme")
            << u"  HTTPS://a.io/x \n"_s << u" go.dub.sh "_s << u"a_b/c-9"_s << u"domain,key,url"_s;
        QTest::newRow("no scheme") << u"a.io/x"_s << QString() << QString() << destinationRefusal;
        QTest::newRow("ftp") << u"ftp://a.io/x"_s << QString() << QString() << destinationRefusal;
        // A user name alone is enough for a refusal; a password need not be present.
        QTest::newRow("user") << u"https://me@a.io/x"_s << QString() << QString() << destinationRefusal;
        QTest::newRow("user and password")
            << u"https://me:pw@a.io"_s << QString() << QString() << destinationRefusal;
        QTest::newRow("domain with a path")
            << u"https://a.io"_s << u"go.io/x"_s << QString() << domainRefusal;
        QTest::newRow("domain with a port")
            << u"https://a.io"_s << u"go.io:80"_s << QString() << domainRefusal;
        QTest::newRow("domain with an underscore")
            << u"https://a.io"_s << u"go_io"_s << QString() << domainRefusal;
        QTest::newRow("domain with a space") << u"https://a.io"_s << u"go io"_s << QString() << domainRefusal;
        // Trimming leaves nothing, which counts as no domain given: the member is left out of the
        // body instead of the form being refused.
        QTest::newRow("domain of spaces") << u"https://a.io"_s << u"   "_s << QString() << u"url"_s;
        QTest::newRow("key with a dot") << u"https://a.io"_s << QString() << u"a.b"_s << keyRefusal;
        QTest::newRow("key with a space") << u"https://a.io"_s << QString() << u"a b"_s << keyRefusal;
        // The destination is checked first, whatever else is wrong.
        QTest::newRow("everything wrong") << u"nope"_s << u"a/b"_s << u"a.b"_s << destinationRefusal;
    }
    void checksTheForm()
    {
        QFETCH(QString, destination);
        QFETCH(QString, domain);
        QFETCH(QString, key);
        QFETCH(QString, body);
        QJsonObject made;
        // When body() throws, the assignment does not happen and "made" stays empty, so the value
        // checks further down are skipped for refused rows.
        const QString failure = dubFailure([&] { made = DubLinkCreation::body(destination, domain, key); });
        QStringList keys = made.keys();
        // QJsonObject returns its keys sorted, which is why the rows name them alphabetically, as
        // in "domain,key,url", whatever order they were inserted in.
        QCOMPARE(failure.isEmpty() ? keys.join(u',') : failure, body);
        if (made.contains(u"domain"_s)) {
            QCOMPARE(made.value(u"domain"_s).toString(), domain.trimmed());
        }
        // Only the trimmed row starts this way. It must lose its blanks and line break and have
        // its scheme lowered, while the path stays as typed.
        if (made.contains(u"url"_s) && destination.startsWith(u"  HTTPS"_s)) {
            QCOMPARE(made.value(u"url"_s).toString(), u"https://a.io/x"_s);
        }
    }

    void readsTheShortLink_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("link");
        const QString refusal
            = u"Dub did not return a valid short link. Check your Dub links before trying again."_s;
        // The additional "id" member shows that unrelated fields in the answer do not matter.
        QTest::newRow("https") << "{\"shortLink\":\"https://dub.sh/abc\",\"id\":\"x\"}"_ba
                               << u"https://dub.sh/abc"_s;
        QTest::newRow("http") << "{\"shortLink\":\"http://dub.sh/abc\"}"_ba << refusal;
        // The answer is held to a stricter rule than the form, which accepts a capital scheme in a
        // destination and lowers it.
        QTest::newRow("capital scheme") << "{\"shortLink\":\"HTTPS://dub.sh/abc\"}"_ba << refusal;
        QTest::newRow("user") << "{\"shortLink\":\"https://u@dub.sh/abc\"}"_ba << refusal;
        QTest::newRow("number") << "{\"shortLink\":5}"_ba << refusal;
        QTest::newRow("missing") << "{\"link\":\"https://dub.sh/abc\"}"_ba << refusal;
        // A list is refused even though its only element would be a valid answer by itself.
        QTest::newRow("array") << "[{\"shortLink\":\"https://dub.sh/abc\"}]"_ba << refusal;
    }
    void readsTheShortLink()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, link);
        const QJsonDocument document = QJsonDocument::fromJson(answer);
        // QJsonDocument does not convert to a QJsonValue directly, so the root is wrapped
        // according to its kind. This lets the array row reach response() as an array.
        const QJsonValue value
            = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        QString read;
        const QString failure = dubFailure([&] { read = DubLinkCreation::response(value).toString(); });
        QCOMPARE(failure.isEmpty() ? read : failure, link);
    }

    void insistsOnASavedConnection()
    {
        // With no options at all, the widget has not been through DirectProvider::configured,
        // which is what connectedWidget() adds.
        const DockWidget fresh { QUuid::createUuid(), u"dubShortener"_s, u"Dub"_s, {} };
        QCOMPARE(dubFailure([&] { DubLinkCreation::connected(fresh, hosts()); }),
                 u"Connect your Dub account first."_s);
        const DockWidget saved = connectedWidget();
        QCOMPARE(DubLinkCreation::connected(saved, hosts()).options.value(u"endpoint"_s),
                 saved.options.value(u"endpoint"_s));
    }

    void createsALink()
    {
        // The handler answers 200 whatever it is sent, so what was actually sent is checked
        // afterwards from the recorded requests.
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(200, "{\"shortLink\":\"https://dub.sh/hal\"}"_ba));
        });
        const DockWidget widget = connectedWidget();
        // The key has to be stored before create() runs, under the account derived from this same
        // widget. waitFor spins the event loop until the task is done.
        QCoro::waitFor(m_keychain.save(u"dub_key"_s, Keychain::account(widget)));
        const qsizetype before = m_server.requests().size();
        const QJsonObject body = DubLinkCreation::body(u"https://a.io/x"_s, QString(), u"hal"_s);
        QCOMPARE(QCoro::waitFor(dubCreation(DubLinkCreation::create(widget, body, context()))),
                 u"https://dub.sh/hal"_s);
        // Exactly one more request: creating a link involves no preliminary lookup and no repeat.
        QCOMPARE(m_server.requests().size(), before + 1);
        const HttpsTestServer::Request &sent = m_server.requests().constLast();
        QCOMPARE(sent.method, "POST"_ba);
        QCOMPARE(sent.path, "/links"_ba);
        QCOMPARE(sent.headers.value("authorization"), "Bearer dub_key"_ba);
        // Compared as parsed objects, so member order and white space on the wire do not matter.
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(), body);
    }

    void reportsFailuresWithoutSending()
    {
        // No key is saved for this new widget. The test therefore depends on the key stored by
        // createsALink not being found under its account.
        const DockWidget widget = connectedWidget();
        const qsizetype before = m_server.requests().size();
        QCOMPARE(QCoro::waitFor(dubCreation(DubLinkCreation::create(
                     widget, DubLinkCreation::body(u"https://a.io"_s, {}, {}), context()))),
                 u"failed: Add your Dub API key in Connection Settings."_s);
        QCOMPARE(m_server.requests().size(), before);
    }

    // A browser sign-in saved under the Dub widget's account belongs to another service: it is
    // refused as such, and neither its JSON nor its token goes to Dub as the key.
    void refusesASignInOfAnotherService()
    {
        const DockWidget widget = connectedWidget();
        OAuthRecord record;
        record.clientID = u"client"_s;
        record.accessToken = u"gmail-access"_s;
        record.refreshToken = u"refresh"_s;
        // An hour ahead of the same clock the context carries, so the record is still current and
        // expiry cannot be the cause of the refusal.
        record.expires = m_clock.now().addSecs(3600);
        // The sign-in goes in as JSON text in the place where createsALink stores a bare key, so
        // create() has to tell the two apart by content.
        QCoro::waitFor(m_keychain.save(QString::fromUtf8(record.toJson()), Keychain::account(widget)));
        const qsizetype before = m_server.requests().size();
        QCOMPARE(QCoro::waitFor(dubCreation(DubLinkCreation::create(
                     widget, DubLinkCreation::body(u"https://a.io"_s, {}, {}), context()))),
                 u"failed: This saved sign-in belongs to a different provider."_s);
        QCOMPARE(m_server.requests().size(), before);
    }

private:
    // Only the Dub host is redirected to the local server. The path is removed so that the request
    // arrives as plain "/links".
    DirectHosts hosts() const
    {
        DirectHosts result;
        result.dub = m_server.url(QString()).toString(QUrl::RemovePath);
        return result;
    }
    // Each call makes a new UUID, so two widgets from here are distinct connections. Passing
    // hosts() to configured() is what ties the widget to the local server.
    DockWidget connectedWidget() const
    {
        const DockWidget widget {
            QUuid::createUuid(), u"dubShortener"_s, u"Dub"_s, { { u"connectionMode"_s, u"native"_s } }
        };
        return DirectProvider(DirectProvider::dub).configured(widget, hosts());
    }
    // The context holds plain pointers to members of this test object, so it must not be used
    // after the object is gone.
    DirectContext context()
    {
        DirectContext result;
        result.keychain = &m_keychain;
        result.hosts = hosts();
        result.clock = &m_clock;
        return result;
    }

    HttpsTestServer m_server;
    MemoryCredentialStore m_store;
    // Built from m_store, which must stay declared above it because members are initialised in
    // declaration order.
    Keychain m_keychain { m_store };
    ManualClock m_clock;
};

// Provides an application object and event loop without a GUI, which the sockets and
// QCoro::waitFor depend on.
QTEST_GUILESS_MAIN(DubLinkCreationTest)
#include "DubLinkCreationTest.moc"
