#include "services/connection/Keychain.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "support/MemoryCredentialStore.h"
#include "support/MetaTypes.h"

#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using Call = std::function<QCoro::Task<>(Keychain &)>;
using Options = QMap<QString, QString>;
using Text = std::optional<QString>;
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(MemoryCredentialStore::Operation)

namespace QTest {
template<>
char *toString(const Text &text)
{
    return text ? toString(*text) : qstrdup("nothing");
}
} // namespace QTest

namespace {

const QUuid kept = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid orphan = QUuid::fromString(QStringLiteral("0E984725-C51C-4BF4-9960-E1C80E27ABA0"));

QString upper(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The accounts of a store that holds every kind of name a keychain meets: two hosts of two
// widgets, a widget id written in lower case, and names that do not start with a UUID.
QStringList mixedAccounts()
{
    return {
        upper(kept) + ":api.github.com",
        upper(kept) + ":",
        upper(orphan) + ":api.linear.app",
        upper(orphan) + ":api.stripe.com",
        orphan.toString(QUuid::WithoutBraces) + ":plausible.io",
        "github-token",
        "not-a-uuid:api.github.com",
        "{" + upper(orphan) + "}:api.github.com",
    };
}

// The keychain's operations, each waited for.
std::optional<QString> readOf(const Keychain &keychain, const QString &account)
{
    return QCoro::waitFor(keychain.read(account));
}
void save(Keychain &keychain, const QString &text, const QString &account)
{
    QCoro::waitFor(keychain.save(text, account));
}
QStringList accountsOf(const Keychain &keychain)
{
    return QCoro::waitFor(keychain.accounts());
}

void fill(Keychain &keychain, const QStringList &accounts)
{
    for (const QString &account : accounts) {
        save(keychain, "secret of " + account, account);
    }
}

// An operation whose value does not matter.
template<typename Value>
QCoro::Task<> settle(QCoro::Task<Value> operation)
{
    co_await operation;
}

// Whether the operation was cancelled.
QCoro::Task<bool> wasCancelled(QCoro::Task<> operation)
{
    try {
        co_await operation;
    } catch (const TaskCancelled &) {
        co_return true;
    }
    co_return false;
}

// The sentence the operation failed with; empty when it did not.
QCoro::Task<QString> failureOf(QCoro::Task<> operation)
{
    try {
        co_await operation;
    } catch (const DomainError &error) {
        co_return error.message();
    }
    co_return QString();
}

} // namespace

class KeychainTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void account_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("host");

        QTest::newRow("no endpoint") << Options {} << "";
        QTest::newRow("empty endpoint") << Options { { "endpoint", "" } } << "";
        QTest::newRow("full address")
            << Options { { "endpoint", "https://api.example.com:8443/v1/stats?range=7d#top" } }
            << "api.example.com";
        QTest::newRow("plain http") << Options { { "endpoint", "http://example.org" } } << "example.org";
        QTest::newRow("user in address")
            << Options { { "endpoint", "https://me:pw@example.org/x" } } << "example.org";
        // Hosts are caseless: the same server keeps one account however it is typed.
        QTest::newRow("host in capitals")
            << Options { { "endpoint", "https://API.Example.COM/" } } << "api.example.com";
        QTest::newRow("no host") << Options { { "endpoint", "mailto:me@example.org" } } << "";
        QTest::newRow("relative") << Options { { "endpoint", "stats/today" } } << "";
        QTest::newRow("not an address") << Options { { "endpoint", "https://exa mple.com/" } } << "";
    }
    void account()
    {
        QFETCH(Options, options);
        QFETCH(QString, host);
        const DockWidget widget { orphan, "analyticsGitHub", "Stars", options };
        QCOMPARE(Keychain::account(widget), "0E984725-C51C-4BF4-9960-E1C80E27ABA0:" + host);
    }

    void widgetIdentity_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("found");

        QTest::newRow("upper case with host") << upper(orphan) + ":api.github.com" << true;
        QTest::newRow("upper case, empty host") << upper(orphan) + ":" << true;
        QTest::newRow("lower case") << orphan.toString(QUuid::WithoutBraces) + ":x" << true;
        QTest::newRow("no colon") << upper(orphan) << true;
        QTest::newRow("second colon") << upper(orphan) + ":host:8443" << true;
        QTest::newRow("braces") << "{" + upper(orphan) + "}:host" << false;
        QTest::newRow("without hyphens") << orphan.toString(QUuid::Id128) + ":host" << false;
        QTest::newRow("one digit short") << upper(orphan).chopped(1) + ":host" << false;
        QTest::newRow("text after the id") << upper(orphan) + "x:host" << false;
        QTest::newRow("not hexadecimal") << "0E984725-C51C-4BF4-9960-E1C80E27ABAG:host" << false;
        QTest::newRow("a word") << "github-token" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only a colon") << ":" << false;
    }
    void widgetIdentity()
    {
        QFETCH(QString, account);
        QFETCH(bool, found);
        const std::optional<QUuid> identity = Keychain::widgetIdentity(account);
        QCOMPARE(identity.has_value(), found);
        if (found) {
            QCOMPARE(*identity, orphan);
        }
    }

    void savingReplacesTheItem()
    {
        MemoryCredentialStore store;
        Keychain keychain(store);
        const QString account = upper(orphan) + ":api.github.com";
        save(keychain, "first", account);
        save(keychain, "ghp_second", account);
        QCOMPARE(readOf(keychain, account), QString("ghp_second"));
        QCOMPARE(accountsOf(keychain), QStringList { account });
        QCOMPARE(store.read(QString::fromLatin1(Keychain::defaultService), account), "ghp_second");
    }

    void emptySaveDeletes()
    {
        MemoryCredentialStore store;
        Keychain keychain(store);
        const QString account = upper(orphan) + ":";
        save(keychain, "token", account);
        save(keychain, "", account);
        QCOMPARE(readOf(keychain, account), std::nullopt);
        QVERIFY(accountsOf(keychain).isEmpty());
        // Nothing to delete is no error, and neither is a store that cannot delete.
        save(keychain, "", account);
        store.fail(MemoryCredentialStore::Operation::Remove, -25300);
        save(keychain, "", account);
    }

    void readingAnUnsavedAccountGivesNothing()
    {
        MemoryCredentialStore store;
        Keychain keychain(store);
        save(keychain, "token", upper(orphan) + ":api.github.com");
        QCOMPARE(readOf(keychain, upper(orphan) + ":api.linear.app"), std::nullopt);
    }

    void readDecodesUtf8_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Text>("text");

        QTest::newRow("ascii") << QByteArray("lin_api_123") << Text("lin_api_123");
        QTest::newRow("multi-byte") << QByteArray("p\xC3\xA4ss\xE2\x82\xAC") << Text("päss€");
        QTest::newRow("oauth record")
            << QByteArray(R"({"format":"halvorn.oauth.v1"})") << Text(R"({"format":"halvorn.oauth.v1"})");
        QTest::newRow("empty data") << QByteArray("") << Text("");
        QTest::newRow("leading byte-order mark kept")
            << QByteArray("\xEF\xBB\xBFkey") << Text(QString(QChar(0xFEFF)) + "key");
        QTest::newRow("latin-1 byte") << QByteArray("p\xE4ss") << Text();
        QTest::newRow("truncated at the end") << QByteArray("pass\xE2\x82") << Text();
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << Text();
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << Text();
    }
    void readDecodesUtf8()
    {
        QFETCH(QByteArray, data);
        QFETCH(Text, text);
        MemoryCredentialStore store;
        Keychain keychain(store);
        store.write(keychain.service(), "account", data);
        QCOMPARE(readOf(keychain, "account"), text);
    }

    void storeFailures_data()
    {
        QTest::addColumn<MemoryCredentialStore::Operation>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("running");
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("message");
        using Operation = MemoryCredentialStore::Operation;
        const QString account = upper(kept) + ":api.github.com";
        // Sentences that say what to do, never the store's number.
        const QString hint
            = "Start or unlock your desktop's keyring (the Secret Service, such as GNOME Keyring "
              "or KWallet), then try again.";
        const QString unavailable = "Keyring access unavailable. " + hint;
        const QString unsaved = "The keyring could not save the credential. " + hint;
        const Call removeOrphans = [](Keychain &k) { return settle(k.removeOrphans({})); };
        const Call deleteAll = [](Keychain &k) { return k.deleteAll(orphan); };

        QTest::newRow("read") << Operation::Read << -25308 << true
                              << Call([=](Keychain &k) { return settle(k.read(account)); }) << unavailable;
        QTest::newRow("accounts") << Operation::List << 2 << true
                                  << Call([](Keychain &k) { return settle(k.accounts()); }) << unavailable;
        QTest::newRow("save") << Operation::Write << -61 << true
                              << Call([=](Keychain &k) { return k.save("new", account); }) << unsaved;
        QTest::newRow("remove orphans") << Operation::List << -25293 << true << removeOrphans << unavailable;
        QTest::newRow("delete all") << Operation::List << -1 << true << deleteAll << unavailable;
        // No keyring runs, and none starts: removing a widget says that its credentials stay.
        QTest::newRow("delete all, no keyring running")
            << Operation::List << -1 << false << deleteAll << unavailable;
    }
    void storeFailures()
    {
        QFETCH(MemoryCredentialStore::Operation, operation);
        QFETCH(int, status);
        QFETCH(bool, running);
        QFETCH(Call, call);
        QFETCH(QString, message);
        MemoryCredentialStore store;
        Keychain keychain(store);
        fill(keychain, mixedAccounts());
        store.fail(operation, status);
        store.setRunning(running);

        QCOMPARE(QCoro::waitFor(failureOf(call(keychain))), message);

        // Nothing was changed: not the item a failed save meant to replace, and no item of a
        // listing that failed.
        store.clearFailures();
        QCOMPARE(accountsOf(keychain), mixedAccounts());
        for (const QString &account : mixedAccounts()) {
            QCOMPARE(readOf(keychain, account), "secret of " + account);
        }
    }

    void removeOrphans_data()
    {
        QTest::addColumn<QSet<QUuid>>("keeping");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("remaining");
        const QStringList all = mixedAccounts();

        QTest::newRow("every widget kept") << QSet<QUuid> { kept, orphan } << 0 << all;
        QTest::newRow("one widget gone")
            << QSet<QUuid> { kept } << 3 << QStringList { all[0], all[1], all[5], all[6], all[7] };
        QTest::newRow("no widget left") << QSet<QUuid> {} << 5 << QStringList { all[5], all[6], all[7] };
    }
    void removeOrphans()
    {
        QFETCH(QSet<QUuid>, keeping);
        QFETCH(int, removed);
        QFETCH(QStringList, remaining);
        MemoryCredentialStore store;
        Keychain keychain(store);
        fill(keychain, mixedAccounts());

        QCOMPARE(QCoro::waitFor(keychain.removeOrphans(keeping)), removed);
        QCOMPARE(accountsOf(keychain), remaining);
    }

    void removeOrphansCountsOnlyDeletions()
    {
        MemoryCredentialStore store;
        Keychain keychain(store);
        fill(keychain, mixedAccounts());
        const QString stuck = upper(orphan) + ":api.linear.app";
        store.fail(MemoryCredentialStore::Operation::Remove, -25244, stuck);

        QCOMPARE(QCoro::waitFor(keychain.removeOrphans({ kept })), 2);
        QVERIFY(accountsOf(keychain).contains(stuck));
        QCOMPARE(accountsOf(keychain).size(), 6);
    }

    void deleteAllRemovesEveryHostOfTheWidget()
    {
        MemoryCredentialStore store;
        Keychain keychain(store);
        fill(keychain, mixedAccounts());
        const QStringList all = mixedAccounts();
        const QString stuck = upper(orphan) + ":api.stripe.com";
        store.fail(MemoryCredentialStore::Operation::Remove, -25244, stuck);

        QCOMPARE(QCoro::waitFor(failureOf(keychain.deleteAll(orphan))), QString());
        QCOMPARE(accountsOf(keychain), (QStringList { all[0], all[1], stuck, all[5], all[6], all[7] }));
    }

    // A keyring that does not answer holds up nobody who asks it: the operations wait on the
    // keyring's own thread, in the order they were asked for, and the asking thread goes on.
    void aKeyringThatDoesNotAnswerHoldsNobody()
    {
        MemoryCredentialStore store;
        Keychain keychain(store);
        const QString account = upper(kept) + ":api.github.com";
        store.hold();
        QCoro::Task<> saving = keychain.save("token", account);
        QCoro::Task<std::optional<QString>> reading = keychain.read(account);
        QTRY_COMPARE(store.waiting(), 1);
        bool ticked = false;
        QTimer::singleShot(0, this, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QVERIFY(!reading.isReady());

        store.release();
        QCoro::waitFor(std::move(saving));
        QCOMPARE(QCoro::waitFor(std::move(reading)), QString("token"));
    }

    // Going away never waits for a call the keyring does not answer; what was still queued
    // behind it is cancelled.
    void goingAwayDoesNotWaitForTheKeyring()
    {
        MemoryCredentialStore store;
        const QString account = upper(kept) + ":api.github.com";
        store.hold();
        auto keychain = std::make_unique<Keychain>(store);
        QCoro::Task<> hanging = keychain->save("token", account);
        QCoro::Task<bool> queued = wasCancelled(settle(keychain->read(account)));
        QTRY_COMPARE(store.waiting(), 1);
        keychain.reset();
        QVERIFY(QCoro::waitFor(std::move(queued)));
        store.release();
        // The hung call ends on its own once the keyring answers.
        QTRY_COMPARE(store.read(QString::fromLatin1(Keychain::defaultService), account), QByteArray("token"));
    }

    void replaceWritesOnlyOverWhatItExpects()
    {
        MemoryCredentialStore store;
        Keychain keychain(store);
        const QString account = upper(kept) + ":";
        save(keychain, "newer", account);
        QCOMPARE(QCoro::waitFor(keychain.replace(account, "older", "renewed")), false);
        QCOMPARE(readOf(keychain, account), QString("newer"));
        QCOMPARE(QCoro::waitFor(keychain.replace(account, "newer", "renewed")), true);
        QCOMPARE(readOf(keychain, account), QString("renewed"));
        QCOMPARE(QCoro::waitFor(keychain.replace(upper(orphan) + ":", "newer", "renewed")), false);
        QCOMPARE(accountsOf(keychain), QStringList { account });
    }

    // Asking the keyring would start it: where it does not run, the sweep asks nothing, deletes
    // nothing and fails as a listing that cannot reach it does.
    void removeOrphansLeavesAKeyringThatDoesNotRun()
    {
        MemoryCredentialStore store;
        Keychain keychain(store);
        fill(keychain, mixedAccounts());
        store.setRunning(false);
        QCOMPARE(QCoro::waitFor(failureOf(settle(keychain.removeOrphans({})))),
                 "Keyring access unavailable. Start or unlock your desktop's keyring (the Secret Service, "
                 "such as GNOME Keyring or KWallet), then try again.");
        QCOMPARE(accountsOf(keychain), mixedAccounts());
    }

    void serviceNamesKeepStoresApart()
    {
        MemoryCredentialStore store;
        Keychain user(store);
        Keychain scratch(store, "com.brackenfold.Halvorn.tests");
        QCOMPARE(user.service(), "com.brackenfold.Halvorn.secrets");
        const QString account = upper(orphan) + ":api.github.com";
        save(user, "user token", account);

        QCOMPARE(readOf(scratch, account), std::nullopt);
        QVERIFY(accountsOf(scratch).isEmpty());
        QCOMPARE(QCoro::waitFor(scratch.removeOrphans({})), 0);
        QCoro::waitFor(scratch.deleteAll(orphan));
        QCOMPARE(readOf(user, account), QString("user token"));
    }
};

QTEST_GUILESS_MAIN(KeychainTest)
#include "KeychainTest.moc"
