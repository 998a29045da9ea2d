/*
 * Switches launching at login on and off through the store and checks that the autostart entry,
 * the configuration and the error message agree. A LoginItem is pointed at a folder inside the
 * test's own and handed over in the environment before create(). The entry on disk decides: the
 * setting changes only when the entry could be written or removed. One test uses LoginItem alone
 * to check the exact bytes of the Exec line.
 */
#include "model/configuration/Persistence.h"
#include "platform/files/DesktopEntry.h"
#include "platform/files/LoginItem.h"
#include "support/Files.h"
#include "support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

class AppStoreLoginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theEntryFollowsTheSwitch()
    {
        TestStore t;
        const QString folder = t.folder.filePath("config/autostart");
        LoginItem item(folder, "/opt/halvorn/bin/halvorn");
        t.environment.loginItem = &item;
        AppStore &store = t.create();
        QSignalSpy changes(&store, &AppStore::configChanged);

        store.login(true);
        const std::optional<DesktopEntry> entry = DesktopEntry::read(folder + "/halvorn.desktop");
        QVERIFY(entry);
        QVERIFY(entry->isApplication());
        QCOMPARE(entry->name(), QStringLiteral("Halvorn"));
        // The quotes are part of the value, as they belong to the syntax of Exec and not to the
        // string escaping that reading undoes.
        QCOMPARE(entry->value("Exec"), QStringLiteral("\"/opt/halvorn/bin/halvorn\""));
        QVERIFY(store.config().launchAtLogin);
        QCOMPARE(changes.count(), 1);
        // The configuration is saved with a delay, so the clock has to move before the file can
        // show the switch.
        t.clock.advance(1s);
        QTRY_VERIFY(t.saved() && t.saved()->launchAtLogin);

        store.login(false);
        QVERIFY(!QFile::exists(folder + "/halvorn.desktop"));
        QVERIFY(!store.config().launchAtLogin);
        // Asking again when there is nothing to remove still succeeds.
        store.login(false);
        // Three calls give three signals: the last one changes nothing but is still announced.
        QCOMPARE(changes.count(), 3);
        QVERIFY(!store.error());
        // Hidden files are listed too, so a temporary file left by writing the entry would show.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void theExecutableIsQuoted_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QByteArray>("execLine");
        // The Exec lines as written: quoted, with \" \$ \` and \\ inside the quotes, and then
        // every backslash doubled by the escaping of all string values.
        QTest::newRow("plain") << "/usr/bin/halvorn" << QByteArray("Exec=\"/usr/bin/halvorn\"");
        QTest::newRow("space") << "/opt/Halvorn Dock/halvorn"
                               << QByteArray("Exec=\"/opt/Halvorn Dock/halvorn\"");
        // In an Exec line a percent sign starts a field code, so a literal one is doubled.
        QTest::newRow("field code sign") << "/opt/100%/halvorn" << QByteArray("Exec=\"/opt/100%%/halvorn\"");
        // The quote in the path becomes \" inside the quotes and \\" in the file, once its
        // backslash is doubled. Dollar and backquote go the same way.
        QTest::newRow("quote, dollar, backquote")
            << "/opt/a\"b$c`d/halvorn" << QByteArray("Exec=\"/opt/a\\\\\"b\\\\$c\\\\`d/halvorn\"");
        // One backslash becomes two inside the quotes and four in the file; the literal here needs
        // eight.
        QTest::newRow("backslash") << "/opt/a\\b/halvorn" << QByteArray("Exec=\"/opt/a\\\\\\\\b/halvorn\"");
    }

    void theExecutableIsQuoted()
    {
        QFETCH(QString, executable);
        QFETCH(QByteArray, execLine);
        QTemporaryDir folder;
        const LoginItem item(folder.path(), executable);
        item.add();
        // The raw lines are compared, because parsing the entry would undo one layer of the
        // escaping under test.
        const QList<QByteArray> lines = readFile(item.path()).split('\n');
        QVERIFY2(lines.contains(execLine), readFile(item.path()).constData());
    }

    void aRefusalChangesNothing_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("message");
        QTest::newRow("on, the folder is a file")
            << true << "Halvorn could not be set to launch at login: a file is in the way of its folder.";
        QTest::newRow("off, the entry is a folder")
            << false << "Halvorn could not be kept from launching at login: a folder is in the way of the file.";
    }

    void aRefusalChangesNothing()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, message);
        TestStore t;
        const QString folder = t.folder.filePath("autostart");
        // Each obstacle fits its direction: a plain file where the folder is needed stops the
        // writing, and a folder with something in it at the entry's path cannot be removed as a
        // file.
        if (enabled) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(folder + "/halvorn.desktop/inside"));
        }
        DockConfiguration saved;
        // The setting starts as the opposite of what is asked for, so a change made despite the
        // refusal would show.
        saved.launchAtLogin = !enabled;
        QFile config(t.configPath());
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(Persistence::encode(saved));
        config.close();
        LoginItem item(folder, "/usr/bin/halvorn");
        t.environment.loginItem = &item;
        AppStore &store = t.create();
        QSignalSpy changes(&store, &AppStore::configChanged);

        store.login(enabled);
        QCOMPARE(store.error(), std::optional<QString>(message));
        QCOMPARE(store.config().launchAtLogin, !enabled);
        QCOMPARE(changes.count(), 0);

        // A later success keeps the message.
        QVERIFY(enabled ? QFile::remove(folder) : QDir(folder + "/halvorn.desktop").removeRecursively());
        store.login(enabled);
        QCOMPARE(store.config().launchAtLogin, enabled);
        QCOMPARE(store.error(), std::optional<QString>(message));
    }

    void withoutALoginItemNothingChanges()
    {
        TestStore t;
        // No login item is put into the environment, so the store has nothing to write with and
        // must refuse.
        AppStore &store = t.create();
        store.login(true);
        QCOMPARE(store.error(),
                 std::optional<QString>("Launching at login is not available on this desktop."));
        QVERIFY(!store.config().launchAtLogin);
    }
};

QTEST_GUILESS_MAIN(AppStoreLoginTest)
#include "AppStoreLoginTest.moc"
