/*
 * Checks what a store does between start() and shutdown(). A case first prepares the configuration
 * file and the environment, because create() reads them; start() then sets work going, such as the
 * heartbeat, the sweep of old credentials, the media connection and the reading of connected
 * sources. Work that repeats follows the hand-advanced clock, while keyring and mail work finishes
 * in its own time and has to be waited for. shutdown() stops the heartbeat and writes the
 * configuration, and can be called again.
 */
#include "model/common/JsonWriter.h"
#include "platform/SleepMonitor.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/connection/Keychain.h"
#include "services/media/MediaService.h"
#include "services/routines/NativeProductivity.h"
#include "support/FakeProductivitySources.h"
#include "support/Files.h"
#include "support/TestStore.h"

#include <QFile>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

class AppStoreStartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An orphan is removed when three things hold together: the store is the primary one, its file
    // was read, and the keyring runs. Without a readable file the store cannot know which widgets
    // exist, so a sweep could delete credentials still in use.
    void orphanedCredentials_data()
    {
        QTest::addColumn<bool>("primary");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("keyringRunning");
        QTest::addColumn<bool>("orphanRemoved");
        QTest::newRow("primary store, its file read") << true << "valid" << true << true;
        QTest::newRow("primary store, no file") << true << "none" << true << false;
        QTest::newRow("primary store, unusable file") << true << "invalid" << true << false;
        QTest::newRow("scratch store, its file read") << false << "valid" << true << false;
        QTest::newRow("keyring not running") << true << "valid" << false << false;
    }

    void orphanedCredentials()
    {
        QFETCH(bool, primary);
        QFETCH(QString, file);
        QFETCH(bool, keyringRunning);
        QFETCH(bool, orphanRemoved);
        TestStore t;
        t.environment.primary = primary;
        t.credentials.setRunning(keyringRunning);
        DockConfiguration saved;
        // The saved configuration has this widget, so its account must survive in each row; the
        // other identifier belongs to no widget.
        const QUuid kept = saved.profiles[0].widgets[0].id;
        const QUuid orphan = QUuid::createUuid();
        if (file == "valid") {
            writeFile(t.configPath(), JsonWriter::write(saved.toJson()));
        } else if (file == "invalid") {
            writeFile(t.configPath(), "{ not json");
        }
        // An account is named by the widget's UUID, in capitals and without braces, then a colon
        // and the host. The sweep must recognise this form to match accounts with widgets.
        const QString keptAccount = kept.toString(QUuid::WithoutBraces).toUpper() + ":api.example.org";
        const QString orphanAccount = orphan.toString(QUuid::WithoutBraces).toUpper() + ":api.example.org";
        t.credentials.write("test", keptAccount, "a");
        t.credentials.write("test", orphanAccount, "b");
        // An account that does not begin with a widget's UUID is no orphan and is left alone, even
        // when the sweep runs.
        t.credentials.write("test", "not-a-widget", "c");

        t.create().start();
        // The sweep runs on the keyring's thread; a listing asked for after it ends after it.
        QCoro::waitFor(t.store->keychain().accounts());
        const QStringList accounts = t.credentials.accounts("test");
        QVERIFY(accounts.contains("not-a-widget"));
        QCOMPARE(accounts.contains(orphanAccount), !orphanRemoved);
        QVERIFY(accounts.contains(keptAccount));
    }

    void sleepSavesAtOnce()
    {
        TestStore t;
        SleepMonitor sleep;
        t.environment.sleep = &sleep;
        AppStore &store = t.create();
        store.start();
        DockConfiguration c = store.config();
        c.todos.append(TodoItem { QUuid::createUuid(), "before sleep", false });
        store.setConfig(c);
        // The clock has not moved, so the save scheduled by setConfig is still waiting.
        QVERIFY(!QFile::exists(t.configPath()));
        Q_EMIT sleep.willSleep();
        // Checked without retrying: the file must be there before the signal returns, since the
        // machine may be suspended right after it.
        QVERIFY(QFile::exists(t.configPath()));
        QCOMPARE(t.clock.pendingCount(), 1); // only the heartbeat is left waiting
    }

    // The store writes the media source into its configuration when one connects. Disconnecting
    // with true clears it again, so the next start has nothing to reconnect.
    void callbacksRememberConnections()
    {
        TestStore t;
        AppStore &store = t.create();
        store.start();
        store.media().connectTo(MediaSource::spotify);
        QCOMPARE(store.config().rememberedMediaSource, QStringLiteral("spotify"));
        store.media().disconnectSource(true);
        QVERIFY(!store.config().rememberedMediaSource);
    }

    // Sources that exist here keep their name; safari, arc and dia become chrome, and music
    // becomes system.
    void rememberedSourceFromElsewhereReconnectsHere_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("followed");
        QTest::newRow("spotify") << "spotify"
                                 << "spotify";
        QTest::newRow("brave") << "brave"
                               << "brave";
        QTest::newRow("safari") << "safari"
                                << "chrome";
        QTest::newRow("arc") << "arc"
                             << "chrome";
        QTest::newRow("dia") << "dia"
                             << "chrome";
        QTest::newRow("apple music") << "music"
                                     << "system";
    }

    // A configuration written where Safari or Apple Music had a player still loads; the dock
    // follows the stand-in that exists here and remembers that one from then on.
    void rememberedSourceFromElsewhereReconnectsHere()
    {
        QFETCH(QString, stored);
        QFETCH(QString, followed);
        TestStore t;
        DockConfiguration saved;
        saved.rememberedMediaSource = stored;
        saved.profiles[0].widgets = { DockWidget { QUuid::createUuid(), "nowPlayingExpanded", "", {} } };
        writeFile(t.configPath(), JsonWriter::write(saved.toJson()));
        AppStore &store = t.create();
        QCOMPARE(store.config().rememberedMediaSource, std::optional(stored));
        store.start();
        QVERIFY(store.media().isConnected());
        QCOMPARE(toString(store.media().source()), followed);
        QCOMPARE(store.config().rememberedMediaSource, std::optional(followed));
    }

    void clipboardTextMovesIntoTheHistory()
    {
        TestStore t;
        DockConfiguration saved;
        saved.clipboard = { "newest", "older" };
        writeFile(t.configPath(), JsonWriter::write(saved.toJson()));
        AppStore &store = t.create();
        store.start();
        // Moved into the history on disk, the texts leave the configuration.
        QVERIFY(store.config().clipboard.isEmpty());
        store.shutdown();
        // The file has to lose the texts too, or the next start would find them there again.
        QVERIFY(DockConfiguration::fromJson(readFile(t.configPath())).clipboard.isEmpty());
        // A second ClipboardStore on the same folder sees what is on disk and nothing the first
        // one holds in memory. The order, newest first, must survive the move.
        ClipboardStore reread(t.environment.paths.dataFolder);
        reread.load();
        QStringList values;
        for (const ClipboardEntry &entry : reread.items()) {
            values.append(entry.value);
        }
        QCOMPARE(values, QStringList({ "newest", "older" }));
    }

    // Each shutdown repeats the whole sequence: the heartbeat stays stopped, the pending save
    // gives way to an immediate one, and the configuration is written again.
    void shutdownTwiceSavesTwice()
    {
        TestStore t;
        AppStore &store = t.create();
        store.start();
        t.clock.advance(2s);
        // Taken while the heartbeat runs, to compare with the count five seconds after the last
        // shutdown.
        const int ticks = store.tick();
        store.addTodo("first");
        store.shutdown();
        QCOMPARE(DockConfiguration::fromJson(readFile(t.configPath())).todos.size(), 1);
        // The store still accepts changes after a shutdown. This one schedules a save, which the
        // second shutdown() replaces with its own, leaving no timer pending.
        store.addTodo("second");
        store.shutdown();
        QCOMPARE(DockConfiguration::fromJson(readFile(t.configPath())).todos.size(), 2);
        QCOMPARE(t.clock.pendingCount(), 0);
        t.clock.advance(5s);
        QCOMPARE(store.tick(), ticks);
    }

    void notReadyStoreStartsNothing()
    {
        TestStore t;
        // A Linux pseudo-file holding the process's arguments: it can be read, but it is no
        // configuration and cannot be replaced by one.
        t.environment.paths.configFile = "/proc/self/cmdline";
        AppStore &store = t.create();
        store.start();
        // Neither a heartbeat nor a save is scheduled, so advancing the clock leaves the tick at
        // 0.
        QCOMPARE(t.clock.pendingCount(), 0);
        t.clock.advance(5s);
        QCOMPARE(store.tick(), 0);
    }

    // A Mail read that succeeds connects the source once; one that fails never does.
    void aGoodReadConnectsMail()
    {
        // Declared before the TestStore, so it is destroyed after the store that was given its
        // address.
        FakeMail mail;
        TestStore t;
        t.environment.mail = &mail;
        AppStore &store = t.create();
        store.add("mailUnreadSummary");
        store.start();
        NativeProductivity &reader = store.productivity();
        // connectMail() returns before the read is done; an empty loading() marks its end. The 20
        // seconds are real time, not the store's clock.
        const auto readOnce = [&reader] {
            reader.connectMail();
            QTRY_VERIFY_WITH_TIMEOUT(reader.loading().isEmpty(), 20000);
        };

        mail.fail("No mail folder was found.");
        readOnce();
        // Still unset, not an empty list: a failed read leaves the configuration as it was.
        QCOMPARE(store.config().nativeConnections, std::nullopt);
        mail.answer(MailboxRead { 12, {} });
        readOnce();
        readOnce();
        // Two successful reads leave a single "mail" entry, so reading again adds no duplicate.
        QCOMPARE(store.config().nativeConnections, QStringList { "mail" });
        QCOMPARE(mail.reads(), 3);
    }

    // Started again with Mail connected and shown, the store reads it at once and again at every
    // minute's work; Notes, connected but not shown, is never read.
    void connectedMailRefreshesEachMinute()
    {
        FakeMail mail;
        FakeNotes notes;
        mail.answer(MailboxRead { 12, {} });
        TestStore t;
        t.environment.mail = &mail;
        t.environment.notes = &notes;
        DockConfiguration c;
        // Both sources are connected, but the profile has a widget for mail alone, so notes must
        // stay unread.
        c.nativeConnections = QStringList { "notes", "mail" };
        c.profiles[0].widgets = { DockWidget { QUuid::createUuid(), "mailUnreadSummary", {}, {} } };
        QVERIFY(writeFile(t.configPath(), JsonWriter::write(c.toJson())));
        AppStore &store = t.create();
        store.start();
        QTRY_COMPARE_WITH_TIMEOUT(store.productivity().unread(), std::optional(12), 20000);
        QCOMPARE(mail.reads(), 1);

        mail.answer(MailboxRead { 13, {} });
        t.clock.advance(59s);
        // A read would finish on another thread, so real time is allowed for a wrongly started one
        // to show up before the count is compared.
        QTest::qWait(100);
        QCOMPARE(mail.reads(), 1);
        // The sixtieth second since the start; the new answer of 13 is fetched now and not before.
        t.clock.advance(1s);
        QTRY_COMPARE_WITH_TIMEOUT(store.productivity().unread(), std::optional(13), 20000);
        QCOMPARE(mail.reads(), 2);
        QCOMPARE(notes.reads(), 0);
    }
};

QTEST_GUILESS_MAIN(AppStoreStartupTest)
#include "AppStoreStartupTest.moc"
