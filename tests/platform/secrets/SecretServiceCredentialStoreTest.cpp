#include "platform/secrets/SecretServiceCredentialStore.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QTest>
#include <QUuid>
#include <libsecret/secret.h>
#include <thread>

using namespace Qt::StringLiterals;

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

    // The shared session connection keeps its last blocking call's error without a lock, so
    // blocking calls on it from two threads at once corrupt the heap: asked on the keyring's
    // thread, the question leaves the main thread's error as it was.
    void askingOffTheMainThreadLeavesTheSharedConnectionAlone()
    {
        const QDBusConnection shared = QDBusConnection::sessionBus();
        shared.call(
            QDBusMessage::createMethodCall("org.example.Nobody", "/", "org.example.Nobody", "Missing"));
        QCOMPARE(shared.lastError().type(), QDBusError::ServiceUnknown);
        bool running = false;
        std::thread([&running] { running = SecretServiceCredentialStore().running(); }).join();
        QVERIFY(running);
        QCOMPARE(shared.lastError().type(), QDBusError::ServiceUnknown);
    }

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

    // Items that earlier versions filed under their own schema name stay found: read, listed
    // once, replaced by a write (which leaves no copy behind) and removed.
    void itemsFiledUnderTheEarlierNameStayFound()
    {
        fileUnderTheEarlierName(u"A:api.github.com"_s, "ghp_kept");
        fileUnderTheEarlierName(u"B:"_s, "two");
        SecretServiceCredentialStore store;
        QCOMPARE(store.read(m_service, u"A:api.github.com"_s), QByteArray("ghp_kept"));
        QStringList accounts = store.accounts(m_service);
        accounts.sort();
        QCOMPARE(accounts, (QStringList { u"A:api.github.com"_s, u"B:"_s }));

        store.write(m_service, u"A:api.github.com"_s, "ghp_new");
        QCOMPARE(store.read(m_service, u"A:api.github.com"_s), QByteArray("ghp_new"));
        // One item is left, filed under the name the program gives its items.
        QCOMPARE(schemasOf(u"A:api.github.com"_s), QStringList { u"com.brackenfold.Halvorn.secrets"_s });
        accounts = store.accounts(m_service);
        accounts.sort();
        QCOMPARE(accounts, (QStringList { u"A:api.github.com"_s, u"B:"_s }));
        QVERIFY(store.remove(m_service, u"A:api.github.com"_s));
        QCOMPARE(store.read(m_service, u"A:api.github.com"_s), std::nullopt);

        QVERIFY(store.remove(m_service, u"B:"_s));
        QCOMPARE(store.read(m_service, u"B:"_s), std::nullopt);
        QVERIFY(store.accounts(m_service).isEmpty());
    }

    // Last: it leaves the keyring locked. The unlock prompt is refused (it has no display to show
    // on): the read fails as the keyring failed, it never reads as no credential, which would send
    // the service request without it. What is listed stays listed.
    void aRefusedUnlockFailsTheRead()
    {
        SecretServiceCredentialStore store;
        store.write(m_service, u"A:api.github.com"_s, "ghp_locked");
        GError *error = nullptr;
        SecretService *service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
        QVERIFY(service && !error);
        GList *collections = secret_service_get_collections(service);
        QVERIFY(collections);
        GList *locked = nullptr;
        const gint count = secret_service_lock_sync(service, collections, nullptr, &locked, &error);
        g_list_free_full(collections, g_object_unref);
        g_list_free_full(locked, g_object_unref);
        g_object_unref(service);
        QVERIFY(!error);
        QVERIFY(count > 0);

        int status = 0;
        try {
            const std::optional<QByteArray> read = store.read(m_service, u"A:api.github.com"_s);
            QFAIL(read ? "the locked credential was read" : "the locked credential read as none");
        } catch (const CredentialStoreError &failure) {
            status = failure.status();
        }
        QCOMPARE(status, int(SECRET_ERROR_IS_LOCKED));
        QCOMPARE(store.accounts(m_service), QStringList { u"A:api.github.com"_s });
    }

private:
    // Writes an item as earlier versions did, under the schema name they used.
    void fileUnderTheEarlierName(const QString &account, const QByteArray &data)
    {
        SecretSchema earlier {};
        earlier.name = "com.brackenfold.Halvorn.Secret";
        earlier.flags = SECRET_SCHEMA_NONE;
        earlier.attributes[0] = { "service", SECRET_SCHEMA_ATTRIBUTE_STRING };
        earlier.attributes[1] = { "account", SECRET_SCHEMA_ATTRIBUTE_STRING };
        GError *error = nullptr;
        SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        QVERIFY(service && !error);
        GHashTable *item = g_hash_table_new(g_str_hash, g_str_equal);
        const QByteArray serviceName = m_service.toUtf8();
        const QByteArray accountName = account.toUtf8();
        g_hash_table_insert(item, gpointer("service"), gpointer(serviceName.constData()));
        g_hash_table_insert(item, gpointer("account"), gpointer(accountName.constData()));
        SecretValue *value = secret_value_new(data.constData(), data.size(), "text/plain");
        const gboolean stored = secret_service_store_sync(service, &earlier, item, SECRET_COLLECTION_DEFAULT,
                                                          "earlier", value, nullptr, &error);
        secret_value_unref(value);
        g_hash_table_unref(item);
        g_object_unref(service);
        QVERIFY(stored && !error);
    }

    // The schema names of the items filed under the account, whatever schema filed them.
    QStringList schemasOf(const QString &account)
    {
        GError *error = nullptr;
        SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        GHashTable *query = g_hash_table_new(g_str_hash, g_str_equal);
        const QByteArray serviceName = m_service.toUtf8();
        const QByteArray accountName = account.toUtf8();
        g_hash_table_insert(query, gpointer("service"), gpointer(serviceName.constData()));
        g_hash_table_insert(query, gpointer("account"), gpointer(accountName.constData()));
        GList *items
            = secret_service_search_sync(service, nullptr, query, SECRET_SEARCH_ALL, nullptr, &error);
        QStringList names;
        for (GList *node = items; node; node = node->next) {
            GHashTable *found = secret_item_get_attributes(SECRET_ITEM(node->data));
            names.append(
                QString::fromUtf8(static_cast<const gchar *>(g_hash_table_lookup(found, "xdg:schema"))));
            g_hash_table_unref(found);
        }
        g_list_free_full(items, g_object_unref);
        g_hash_table_unref(query);
        g_object_unref(service);
        return names;
    }

    QString m_service;
};

QTEST_GUILESS_MAIN(SecretServiceCredentialStoreTest)
#include "SecretServiceCredentialStoreTest.moc"
