/*
 * Runs RemoteRefresh against a test HTTPS server standing in for Home Assistant. homeWidget
 * configures a widget for that server and saves a token under its keychain account; each test then
 * sets the server's handler, starts a refresh and watches the widget's entry in values().
 */
#include "services/connection/Keychain.h"
#include "services/direct/DirectProvider.h"
#include "store/RemoteRefresh.h"
#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"
#include "support/MemoryCredentialStore.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;

// A direct provider's widget refreshed by the store's own reader: what the store does with the
// fetch's cancellation and its rate limit.
class DirectRefreshTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.isListening()); }

    void cancellingTheJobAbortsItsRequest()
    {
        // Becomes null when the server's socket object is destroyed, which is how the test sees
        // the connection end. The handler never answers, so the request stays pending until then.
        QPointer<QSslSocket> waiting;
        m_server.setHandler(
            [&waiting](QSslSocket &socket, const HttpsTestServer::Request &) { waiting = &socket; });
        RemoteRefresh refresh(m_clock, {});
        refresh.setKeychain(&m_keychain);
        const DockWidget widget = homeWidget();
        refresh.refresh(widget, false);
        QTRY_VERIFY(waiting);
        // Created once the request has arrived, so it counts only the signals from the reset
        // onwards.
        QSignalSpy changes(&refresh, &RemoteRefresh::remoteChanged);
        refresh.reset(widget.id);
        // The connection is closed at once instead of waiting out the service's silence.
        QTRY_VERIFY(!waiting);
        // Gives a late signal from the aborted request time to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(changes.count(), 0);
        QVERIFY(refresh.values().value(widget.id).loading);
    }

    void keepsTheRateLimitsRetryTime()
    {
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(429, "{}", { { "Retry-After", "120" } }));
        });
        RemoteRefresh refresh(m_clock, {});
        refresh.setKeychain(&m_keychain);
        const DockWidget widget = homeWidget();
        const QDateTime before = QDateTime::currentDateTimeUtc();
        refresh.refresh(widget, false);
        QTRY_VERIFY(refresh.values().value(widget.id).failed);
        const std::optional<QDateTime> retry = refresh.retryAt(widget.id);
        QVERIFY(retry);
        // The retry time is counted from some moment between the two clock readings: with readings
        // at 12:00:00 and 12:00:02, anything from 12:02:00 to 12:02:02 passes.
        QVERIFY(*retry >= before.addSecs(120) && *retry <= QDateTime::currentDateTimeUtc().addSecs(120));
    }

private:
    DockWidget homeWidget()
    {
        const DockWidget widget { QUuid::createUuid(),
                                  u"homeAssistant"_s,
                                  u"Home"_s,
                                  { { "server", m_server.url(QString()).toString() },
                                    { "entity", "sensor.t" },
                                    { "connectionMode", "native" } } };
        const DockWidget ready = DirectProvider(DirectProvider::homeAssistant).configured(widget);
        // Blocks until the save has finished, so the token is in place before a refresh looks for
        // it.
        QCoro::waitFor(m_keychain.save(u"token"_s, Keychain::account(ready)));
        return ready;
    }

    HttpsTestServer m_server;
    ManualClock m_clock;
    MemoryCredentialStore m_store;
    // Has to stay below m_store, since members are initialised in declaration order and this one
    // is built from it.
    Keychain m_keychain { m_store };
};

QTEST_GUILESS_MAIN(DirectRefreshTest)
#include "DirectRefreshTest.moc"
