#include "platform/secrets/SecretServiceCredentialStore.h"
#include "services/connection/Keychain.h"
#include "support/ProcessSignal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <csignal>
#include <memory>

// The keychain against a real gnome-keyring on a private bus (tests/support/with-keyring.sh),
// which the test stops with SIGSTOP as a keyring hangs; run directly it skips rather than reach
// the user's keyring.
class KeyringLiveTest : public QObject
{
    Q_OBJECT

    // Outlives every keychain, and so every call a keychain leaves running.
    SecretServiceCredentialStore m_store;
    pid_t m_daemon = 0;

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("HALVORN_PRIVATE_KEYRING") != "1") {
            QSKIP("Needs the private keyring of with-keyring.sh");
        }
        const QDBusReply<uint> owner = QDBusConnection::sessionBus().interface()->servicePid(
            QStringLiteral("org.freedesktop.secrets"));
        QVERIFY(owner.isValid());
        m_daemon = pid_t(owner.value());
    }

    void cleanup()
    {
        if (m_daemon > 0) {
            signalProcess(m_daemon, SIGCONT);
        }
    }

    // A stopped keyring holds up neither the thread that asks nor the keychain's going; the
    // answer comes once the keyring runs again.
    void aStoppedKeyringHoldsNobody()
    {
        const QString service
            = "com.brackenfold.Halvorn.tests." + QUuid::createUuid().toString(QUuid::WithoutBraces);
        Keychain keychain(m_store, service);
        QCoro::waitFor(keychain.save(QStringLiteral("dub_key"), QStringLiteral("A:api.dub.co")));

        QVERIFY(signalProcess(m_daemon, SIGSTOP));
        QCoro::Task<std::optional<QString>> reading = keychain.read(QStringLiteral("A:api.dub.co"));
        bool ticked = false;
        QTimer::singleShot(300, this, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QVERIFY(!reading.isReady());

        // Another keychain with a call under way goes at once.
        auto leaving = std::make_unique<Keychain>(m_store, service);
        QCoro::Task<std::optional<QString>> abandoned = leaving->read(QStringLiteral("A:api.dub.co"));
        QTest::qWait(100);
        QElapsedTimer going;
        going.start();
        leaving.reset();
        QVERIFY2(going.elapsed() < 1000, qPrintable(QString::number(going.elapsed())));

        QVERIFY(signalProcess(m_daemon, SIGCONT));
        QCOMPARE(QCoro::waitFor(std::move(reading)), std::optional<QString>(QStringLiteral("dub_key")));
    }
};

QTEST_GUILESS_MAIN(KeyringLiveTest)
#include "KeyringLiveTest.moc"
