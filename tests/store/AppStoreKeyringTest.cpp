#include "platform/secrets/SecretServiceCredentialStore.h"
#include "services/connection/Keychain.h"
#include "support/TestStore.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString unavailable = u"Keyring access unavailable. Start or unlock your desktop's keyring (the Secret "
                            u"Service, such as GNOME Keyring or KWallet), then try again."_s;

// The sentence the operation failed with; empty when it did not.
template<typename Value>
QCoro::Task<QString> failureOf(QCoro::Task<Value> operation)
{
    try {
        co_await operation;
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

} // namespace

// The store over the real Secret Service client on a private session bus where no keyring runs
// and none can be started (tests/support/with-session-bus.sh).
class AppStoreKeyringTest : public QObject
{
    Q_OBJECT

    // Outlives every keychain, and so every keyring call one leaves running.
    SecretServiceCredentialStore &m_credentials = *new SecretServiceCredentialStore;

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("HALVORN_PRIVATE_BUS") != "1") {
            QSKIP("Needs the private bus of with-session-bus.sh");
        }
        QVERIFY(!m_credentials.running());
    }

    // The widget goes; that its credentials could not go with it is told, in the listing's words.
    void removingAWidgetTellsThatItsCredentialsStay()
    {
        TestStore test;
        test.environment.credentials = &m_credentials;
        AppStore &store = test.create();
        store.add(u"analyticsGitHub"_s);
        const QUuid widget = store.widgets().constLast().id;

        store.remove(widget);

        const QList<DockWidget> kept = store.widgets();
        QVERIFY(std::none_of(kept.cbegin(), kept.cend(),
                             [&](const DockWidget &one) { return one.id == widget; }));
        QTRY_VERIFY(store.error());
        QCOMPARE(*store.error(), u"A stored credential could not be removed: "_s + unavailable);
    }

    // The sweep of a start fails the same way; it deletes nothing, as there is nothing it reached.
    void theSweepFailsWithTheListing()
    {
        Keychain keychain(m_credentials, u"com.brackenfold.Halvorn.tests"_s);
        QCOMPARE(QCoro::waitFor(failureOf(keychain.removeOrphans({}))), unavailable);
        QCOMPARE(QCoro::waitFor(failureOf(keychain.deleteAll(QUuid::createUuid()))), unavailable);
        QVERIFY(!m_credentials.running());
    }
};

QTEST_GUILESS_MAIN(AppStoreKeyringTest)
#include "AppStoreKeyringTest.moc"
