/*
 * Checks when an AppStore writes its configuration and what a caller learns of it. A TestStore
 * supplies a clock the test advances by hand: setConfig schedules a save, advancing the clock
 * brings it due, and the process-wide "configSave" counter shows the attempt. That counter is
 * reset before each case, so cases compare absolute numbers. The count is there at the due time,
 * while the file or an error may follow a little later, which is why those checks retry. One case
 * drives ConfigurationFile directly to see how writes queue behind a held disk.
 */
#include "model/configuration/Persistence.h"
#include "model/diagnostics/ProbeCounters.h"
#include "services/system/SystemMetrics.h"
#include "store/ConfigurationFile.h"
#include "support/Files.h"
#include "support/HeldFolder.h"
#include "support/TestStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <limits>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Counts attempts since the last reset, not files written: a configuration refused by validation
// still adds one.
qint64 saves()
{
    return ProbeCounters::shared().snapshot().value("configSave");
}

DockConfiguration withContentChange(DockConfiguration c, const QString &todo = QStringLiteral("Buy milk"))
{
    c.todos.append(TodoItem { QUuid::createUuid(), todo, false });
    return c;
}

QStringList savedTodos(const QString &path)
{
    QStringList texts;
    for (const TodoItem &todo : DockConfiguration::fromJson(readFile(path)).todos) {
        texts.append(todo.text);
    }
    return texts;
}

} // namespace

class AppStoreSavingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The counters belong to the process, so without the reset a case would start from the saves
    // of the one before it.
    void init()
    {
        ProbeCounters::setEnabled(true);
        ProbeCounters::shared().reset();
    }

    // A change of the configuration and its save count only while counting is on.
    void changesAndSavesCountOnlyWhileCounting_data()
    {
        QTest::addColumn<bool>("counting");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void changesAndSavesCountOnlyWhileCounting()
    {
        QFETCH(bool, counting);
        TestStore t;
        AppStore &store = t.create();
        ProbeCounters::setEnabled(counting);
        // Reset after the store exists, so nothing counted while creating it mixes with the one
        // change and one save below.
        ProbeCounters::shared().reset();
        store.setConfig(withContentChange(store.config()));
        store.save();
        // The change and the save were counted, or not, before their calls returned, so switching
        // counting on again adds nothing to the expected 0.
        ProbeCounters::setEnabled(true);
        // The file appears in both rows: counting decides what the probes see, not whether the
        // store writes.
        QTRY_VERIFY(QFile::exists(t.configPath()));
        QCOMPARE(ProbeCounters::shared().snapshot().value("configMutation"), counting ? 1 : 0);
        QCOMPARE(saves(), counting ? 1 : 0);
    }

    void layoutChangeCallsBackAndSavesQuickly()
    {
        TestStore t;
        AppStore &store = t.create();
        int layoutChanges = 0;
        QObject::connect(&store, &AppStore::layoutChanged, [&] { ++layoutChanges; });
        t.clock.advance(1s);

        DockConfiguration c = store.config();
        c.scale = 1.2;
        store.setConfig(c);
        // The callback has run by the time setConfig returns, although the save is still waiting
        // for the clock.
        QCOMPARE(layoutChanges, 1);
        QVERIFY(!QFile::exists(t.configPath()));
        // A layout change on a store that has not saved yet is due 250 ms after the change:
        // nothing at 249 ms, one save a millisecond later. The second that passed before the
        // change does not shorten this.
        t.clock.advance(249ms);
        QCOMPARE(saves(), 0);
        t.clock.advance(1ms);
        QCOMPARE(saves(), 1);
        QTRY_VERIFY(t.saved());
        QCOMPARE(t.saved()->scale, 1.2);
    }

    // A content change is saved ten seconds after the last save, but no sooner than 250 ms after
    // the change. Three seconds after a save, 7000 ms remain; thirty seconds after, the ten are
    // long over and the 250 ms minimum applies.
    void contentChangesArePaced_data()
    {
        QTest::addColumn<int>("secondsAfterSave");
        // The wall clock set meanwhile, which pacing does not go by.
        QTest::addColumn<int>("clockSet");
        QTest::addColumn<int>("expectedDelayMs");
        QTest::newRow("3 s after the last save") << 3 << 0 << 7000;
        QTest::newRow("9.9 s after") << 9 << 0 << 1000;
        QTest::newRow("30 s after") << 30 << 0 << 250;
        QTest::newRow("3 s after, the clock set back an hour") << 3 << -3600 << 7000;
        QTest::newRow("3 s after, the clock set forward a day") << 3 << 86400 << 7000;
    }

    void contentChangesArePaced()
    {
        QFETCH(int, secondsAfterSave);
        QFETCH(int, clockSet);
        QFETCH(int, expectedDelayMs);
        TestStore t;
        AppStore &store = t.create();
        // An explicit save is counted at once and starts the ten seconds the next content change
        // is measured against.
        store.save();
        QCOMPARE(saves(), 1);
        t.clock.advance(std::chrono::seconds(secondsAfterSave));
        // Moves the wall clock alone. If pacing read it, an hour back would stretch the wait from
        // 7 seconds to over an hour, and a day forward would cut it to 250 ms.
        t.clock.stepWallClock(std::chrono::seconds(clockSet));

        int layoutChanges = 0;
        QObject::connect(&store, &AppStore::layoutChanged, [&] { ++layoutChanges; });
        store.setConfig(withContentChange(store.config()));
        QCOMPARE(layoutChanges, 0);
        // Stops one millisecond short of the due time, so a save that comes too early fails here
        // and one that comes too late fails two lines on.
        t.clock.advance(std::chrono::milliseconds(expectedDelayMs - 1));
        QCOMPARE(saves(), 1);
        t.clock.advance(1ms);
        QCOMPARE(saves(), 2);
    }

    // With a save at second 0, the changes at seconds 1 to 8 are all due at second 10 and share
    // one write. The clock then runs to second 28, so a save left over from any of them would show
    // as a third count or a pending timer.
    void burstIsWrittenOnce()
    {
        TestStore t;
        AppStore &store = t.create();
        store.save();
        for (int i = 0; i < 8; ++i) {
            t.clock.advance(1s);
            store.setConfig(withContentChange(store.config()));
        }
        t.clock.advance(20s);
        QCOMPARE(saves(), 2);
        QCOMPARE(t.clock.pendingCount(), 0);
    }

    // setConfig does not compare old and new before scheduling. Eleven seconds outlast both the
    // quick delay and the full pacing.
    void unchangedAssignmentStillSaves()
    {
        TestStore t;
        AppStore &store = t.create();
        store.setConfig(store.config());
        t.clock.advance(11s);
        QCOMPARE(saves(), 1);
    }

    void contentChangeReplacesQuickLayoutSave()
    {
        TestStore t;
        AppStore &store = t.create();
        store.save();
        t.clock.advance(2s);
        DockConfiguration c = store.config();
        c.spacing = 3;
        store.setConfig(c);
        t.clock.advance(100ms);
        store.setConfig(withContentChange(store.config()));
        t.clock.advance(1s);
        QCOMPARE(saves(), 1); // the quick save was replaced
        t.clock.advance(7s);
        QCOMPARE(saves(), 2);
    }

    // In diagnostic mode even a scale change, which calls back and saves in an ordinary store,
    // does neither. Sixty seconds are well past the longest pacing.
    void diagnosticStoreNeverSaves()
    {
        TestStore t;
        t.environment.diagnostic = true;
        AppStore &store = t.create();
        int layoutChanges = 0;
        QObject::connect(&store, &AppStore::layoutChanged, [&] { ++layoutChanges; });
        DockConfiguration c = store.config();
        c.scale = 0.7;
        store.setConfig(c);
        t.clock.advance(60s);
        QCOMPARE(layoutChanges, 0);
        QCOMPARE(saves(), 0);
        QVERIFY(!QFile::exists(t.configPath()));
    }

    void failedSaveIsReportedAndStillPaces()
    {
        TestStore t;
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        // setConfig accepts the option; the refusal comes when the configuration is about to be
        // written.
        c.profiles[0].widgets[0].options.insert("apiKey", "x"); // refused by validation
        store.setConfig(c);
        t.clock.advance(300ms);
        QTRY_COMPARE(
            store.error(),
            QStringLiteral(
                "Settings could not be saved: Credentials belong in the keyring, not configuration."));
        QVERIFY(!QFile::exists(t.configPath()));

        // The next content change waits 10 s from the failed attempt.
        t.clock.advance(2950ms);
        store.setConfig(withContentChange(store.config()));
        t.clock.advance(6999ms);
        QCOMPARE(saves(), 1);
        t.clock.advance(1ms);
        QCOMPARE(saves(), 2);
    }

    // A write the disk refuses is told in plain words, never in the system's own text.
    void failedWriteIsASentence()
    {
        TestStore t;
        t.environment.paths.configFile = t.folder.filePath("Halvorn/config.json");
        AppStore &store = t.create();
        QVERIFY(store.isReady());
        // The blocking file is put there after the store was created and found ready, so the
        // failure belongs to the write and not to loading.
        QVERIFY(writeFile(t.folder.filePath("Halvorn"), "a file where the folder goes"));
        // An automatic connection would run the lambda on the store's thread whichever thread
        // emitted, and the comparison at the end would prove nothing.
        QThread *toldOn = nullptr;
        // Run on the thread that tells, whichever it is.
        QObject::connect(
            &store, &AppStore::errorChanged, &store, [&] { toldOn = QThread::currentThread(); },
            Qt::DirectConnection);
        store.setConfig(withContentChange(store.config()));
        t.clock.advance(10s);
        QTRY_COMPARE(store.error(),
                     QStringLiteral("Settings could not be saved: a file is in the way of its folder."));
        QCOMPARE(toldOn, QThread::currentThread());
    }

    // A number the file cannot hold is named too, as what kept the settings from being saved.
    void unwritableNumberIsASentence()
    {
        TestStore t;
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        DesktopOptions options = c.desktopOptions();
        // JSON has no notation for NaN, so the store can hold this value but not write it.
        // desktopOptions() is edited as a copy and has to be set back.
        options.backgroundBlur = std::numeric_limits<double>::quiet_NaN();
        c.setDesktopOptions(options);
        store.setConfig(c);
        t.clock.advance(300ms);
        QTRY_COMPARE(store.error(),
                     QStringLiteral(
                         "Settings could not be saved: a setting holds a number that cannot be written."));
        QVERIFY(!QFile::exists(t.configPath()));
    }

    // The caller never waits for a disk that stops answering. What it hands over is written in
    // order once the disk answers, so the last configuration is the one that stays.
    void aDiskThatHangsHoldsNobody()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("config.json");
        HeldFolder disk(folder.path());
        if (!disk.holding()) {
            QSKIP("the kernel does not let this process hold a folder's files (needs CAP_SYS_ADMIN)");
        }
        ManualClock clock;
        ConfigurationFile file(path, clock);
        DockConfiguration configuration;
        configuration = withContentChange(configuration, "first");
        file.save(configuration);
        // Waits until the first write is stuck at the disk, so the two saves that follow are
        // handed over while it is still under way.
        QTRY_COMPARE(disk.waiting(), 1);
        configuration = withContentChange(configuration, "second");
        file.save(configuration);
        configuration = withContentChange(configuration, "third");
        file.save(configuration);
        QVERIFY(!disk.fired());
        QVERIFY(!QFile::exists(path));

        disk.release();
        // finish() returns once the queued writes are through, so the file can be read without
        // retrying.
        QVERIFY(file.finish());
        // Each configuration extends the one before, so had an earlier one landed last, the list
        // would be shorter.
        QCOMPARE(savedTodos(path), QStringList({ "first", "second", "third" }));
    }

    // Quitting waits for the last save, but only so long when the disk hangs; the save still
    // lands once the disk answers.
    void quittingWaitsForTheLastSaveWithinABound()
    {
        TestStore t;
        AppStore &store = t.create();
        store.start();
        store.addTodo("before the disk hung");
        // On a disk that answers, shutdown() returns after the write, so the file is read at once.
        store.shutdown();
        QCOMPARE(savedTodos(t.configPath()), QStringList({ "before the disk hung" }));

        HeldFolder disk(QFileInfo(t.configPath()).absolutePath());
        if (!disk.holding()) {
            QSKIP("the kernel does not let this process hold a folder's files (needs CAP_SYS_ADMIN)");
        }
        store.addTodo("while it hangs");
        store.shutdown();
        // shutdown() has returned although its write is still held, which shows that the wait ends
        // by itself. The check after release() therefore has to retry.
        QCOMPARE(disk.waiting(), 1);
        QVERIFY(!disk.fired());
        disk.release();
        QTRY_COMPARE(savedTodos(t.configPath()), QStringList({ "before the disk hung", "while it hangs" }));
    }

    // The families, kinds and connection modes follow the widgets of the active profile and are
    // worked out again at each setConfig.
    void activeWidgetIndex()
    {
        TestStore t;
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        // A widget without a "connectionMode" option counts as the empty mode, which is why both
        // "" and "native" are expected.
        c.profiles[0].widgets = {
            DockWidget { QUuid::createUuid(), "teleporter", {}, {} },
            DockWidget { QUuid::createUuid(), "weatherCurrent", {}, { { "connectionMode", "native" } } },
        };
        DockProfile pinned { QUuid::createUuid(),
                             "Pinned",
                             { DockWidget { QUuid::createUuid(), "cpu", {}, {} } } };
        // This profile is not the active one, so its CPU gauge neither adds a kind nor makes the
        // system readings needed.
        c.profiles.append(pinned);
        store.setConfig(c);
        QCOMPARE(store.activeFamilies(), QSet<QString>({ "integration", "weather" }));
        QCOMPARE(store.activeKinds(), QSet<QString>({ "teleporter", "weatherCurrent" }));
        QCOMPARE(store.activeConnectionModes(), QSet<QString>({ "", "native" }));
        QVERIFY(!store.system().isNeeded());

        c.profiles[0].widgets.append(DockWidget { QUuid::createUuid(), "cpu", {}, {} });
        store.setConfig(c);
        QVERIFY(store.system().isNeeded());
        // A CPU gauge alone still has every reading taken: the three histories grow together.
        for (int beat = 0; beat < 4; ++beat) {
            store.heartbeat();
        }
        // Four heartbeats leave two readings, and the RAM and network histories match although no
        // widget shows them.
        QCOMPARE(store.system().cpuHistory().size(), 2);
        QCOMPARE(store.system().ramHistory().size(), 2);
        QCOMPARE(store.system().networkHistory().size(), 2);
        c.profiles[0].widgets.removeLast();
        store.setConfig(c);
        QVERIFY(!store.system().isNeeded());
    }
};

QTEST_GUILESS_MAIN(AppStoreSavingTest)
#include "AppStoreSavingTest.moc"
