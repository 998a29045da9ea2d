#include "platform/secrets/SecretServiceCredentialStore.h"

#include <QTest>
#include <QUuid>

// Runs only inside tests/support/with-keyring.sh, which gives it a gnome-keyring of its own;
// run directly it skips rather than reach the user's keyring.
class SecretServiceCredentialStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("HALVORN_PRIVATE_KEYRING") != "1") {
            QSKIP("Needs the private keyring of with-keyring.sh");
        }
    }

    void init()
    {
        // A service of its own for every test function: no test sees another one's items.
        m_service = "com.brackenfold.Halvorn.tests." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    void runsWhenTheBusHoldsTheKeyring() { QVERIFY(SecretServiceCredentialStore().running()); }

    void writeReadReplace()
    {
        SecretServiceCredentialStore store;
        QCOMPARE(store.read(m_service, "A:api.github.com"), std::nullopt);

        store.write(m_service, "A:api.github.com", "ghp_first");
        QCOMPARE(store.read(m_service, "A:api.github.com"), QByteArray("ghp_first"));

        store.write(m_service, "A:api.github.com", "ghp_second");
        QCOMPARE(store.read(m_service, "A:api.github.com"), QByteArray("ghp_second"));
        QCOMPARE(store.accounts(m_service), QStringList { "A:api.github.com" });
    }

    void dataComesBackByteForByte()
    {
        SecretServiceCredentialStore store;
        const QByteArray data("p\xC3\xA4ss\0word\xFF\n", 13);
        store.write(m_service, "binary", data);
        QCOMPARE(store.read(m_service, "binary"), data);
    }

    void accountsAreKeptApartByService()
    {
        SecretServiceCredentialStore store;
        const QString other = m_service + ".other";
        store.write(m_service, "A:", "one");
        store.write(m_service, "B:api.linear.app", "two");
        store.write(other, "A:", "elsewhere");

        QStringList accounts = store.accounts(m_service);
        accounts.sort();
        QCOMPARE(accounts, (QStringList { "A:", "B:api.linear.app" }));
        QCOMPARE(store.read(m_service, "A:"), QByteArray("one"));
        QCOMPARE(store.read(other, "A:"), QByteArray("elsewhere"));
        QVERIFY(store.accounts(m_service + ".none").isEmpty());
    }

    void remove()
    {
        SecretServiceCredentialStore store;
        store.write(m_service, "A:", "one");
        store.write(m_service, "B:", "two");

        QVERIFY(store.remove(m_service, "A:"));
        QVERIFY(!store.remove(m_service, "A:"));
        QVERIFY(!store.remove(m_service, "never saved"));
        QCOMPARE(store.read(m_service, "A:"), std::nullopt);
        QCOMPARE(store.accounts(m_service), QStringList { "B:" });
        QCOMPARE(store.read(m_service, "B:"), QByteArray("two"));
    }

private:
    QString m_service;
};

QTEST_GUILESS_MAIN(SecretServiceCredentialStoreTest)
#include "SecretServiceCredentialStoreTest.moc"
