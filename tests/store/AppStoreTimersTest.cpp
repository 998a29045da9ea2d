/*
 * Tests the store's to-dos, water count and timers by giving it widgets with string options,
 * calling one operation and reading the options back. Before a test function or data row runs,
 * init() makes a new TestStore; makeStore() then builds the store in it, sets the configuration
 * and freezes the date. Timer tests move time with freezeAt() and fetch the widget again through
 * stored(), because the copy a test holds does not follow the store. Times are kept as text in
 * seconds, so expected deadlines and starts are built with instant() from the same start second.
 */
#include "model/common/LocaleFreeNumber.h"
#include "model/time/TimeMath.h"
#include "store/AppStore.h"
#include "support/TestStore.h"

#include <QSignalSpy>
#include <QTest>
#include <limits>

using Options = QMap<QString, QString>;

namespace {

// This must equal the instant at which the test store's own clock starts: frozenDateDecidesNow()
// unfreezes the store and still expects a deadline counted from here.
constexpr qint64 startSeconds = 1'800'000'000;

// Gives the widget a new id per call, so keep the returned value if the stored copy has to be
// found later.
DockWidget timerWidget(const QString &kind, Options options = {})
{
    return DockWidget { QUuid::createUuid(), kind, QString(), std::move(options) };
}

// Puts the widgets into a single profile and makes it the active one, taking the id from the list
// so that the two cannot differ.
DockConfiguration timersConfiguration(const QList<DockWidget> &widgets)
{
    DockConfiguration config;
    config.profiles = { DockProfile { QUuid::createUuid(), QStringLiteral("Main"), widgets } };
    config.activeProfileID = config.profiles.first().id;
    return config;
}

// An instant as the store writes it, some seconds after the start.
QString instant(double offset)
{
    // The store's text form keeps a decimal even for whole seconds, as in "1700000060.0", so the
    // expected text goes through the number formatter rather than being spelled by hand.
    return formatLocaleFreeNumber(static_cast<double>(startSeconds) + offset);
}

} // namespace

class AppStoreTimersTest : public QObject
{
    Q_OBJECT

private:
    // A store whose frozen date is the start instant, holding the given widgets.
    AppStore &makeStore(const QList<DockWidget> &widgets)
    {
        // create() has to come first, because freezeAt() and stored() reach the store through
        // m_test.
        AppStore &store = m_test->create();
        store.setConfig(timersConfiguration(widgets));
        freezeAt(0);
        return store;
    }

    void freezeAt(double offset)
    {
        // Scales to milliseconds before the cast to a whole number, so that half seconds survive:
        // offset 27.5 becomes 1800000027500 ms, where casting first would lose the 500.
        m_test->store->setFrozenDate(QDateTime::fromMSecsSinceEpoch(
            static_cast<qint64>((static_cast<double>(startSeconds) + offset) * 1000), Qt::UTC));
    }

    // Returns a copy of the widget as the store holds it now, or a default one when the id is
    // unknown. A copy fetched earlier goes stale as soon as the store changes the widget.
    DockWidget stored(const QUuid &id) const
    {
        for (const DockWidget &w : m_test->store->widgets()) {
            if (w.id == id) {
                return w;
            }
        }
        return {};
    }

    std::unique_ptr<TestStore> m_test;

private Q_SLOTS:
    // Qt Test calls this before each data row as well, so no row sees the to-dos, timers or frozen
    // date of another.
    void init()
    {
        m_test = std::make_unique<TestStore>();
        QVERIFY(m_test->folder.isValid());
    }

    // Runs after a failed check too, so the store and its folder are gone before the next row.
    void cleanup() { m_test.reset(); }

    void addTodo_data()
    {
        // The second column holds the text expected to be added, or an empty list where the input
        // must be ignored.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("todos");
        QTest::newRow("trimmed") << "  Buy milk \n" << QStringList { "Buy milk" };
        QTest::newRow("inner spaces kept") << "\tcall  Ann\r\n" << QStringList { "call  Ann" };
        QTest::newRow("only blanks and breaks") << " \n\t \r\n" << QStringList {};
        QTest::newRow("empty") << "" << QStringList {};
    }

    void addTodo()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, todos);
        AppStore &store = makeStore({});
        DockConfiguration config = store.config();
        // The to-do already present is completed, which shows that the new one is appended after
        // it and starts open instead of copying its state.
        config.todos = { TodoItem { QUuid::createUuid(), "First", true } };
        store.setConfig(config);
        // Created after the configuration is set, so that only the signal from addTodo() is
        // counted.
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        store.addTodo(text);

        // Text that is blank after trimming must not even announce a change.
        QCOMPARE(configChanged.count(), todos.isEmpty() ? 0 : 1);
        QCOMPARE(store.config().todos.size(), 1 + todos.size());
        if (!todos.isEmpty()) {
            const TodoItem &added = store.config().todos.last();
            QCOMPARE(added.text, todos.first());
            QVERIFY(!added.completed);
            QVERIFY(!added.id.isNull());
            QVERIFY(added.id != store.config().todos.first().id);
        }
    }

    void toggleTodo()
    {
        AppStore &store = makeStore({});
        DockConfiguration config = store.config();
        const QUuid id = QUuid::createUuid();
        // The toggled item is second, so a lookup that took the first item instead of the id would
        // fail.
        config.todos = { TodoItem { QUuid::createUuid(), "One", false }, TodoItem { id, "Two", false } };
        store.setConfig(config);
        m_test->clock.advance(std::chrono::minutes(1));
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        store.toggleTodo(id);
        QVERIFY(store.config().todos.at(1).completed);
        QVERIFY(!store.config().todos.at(0).completed);
        store.toggleTodo(id);
        QVERIFY(!store.config().todos.at(1).completed);
        QCOMPARE(configChanged.count(), 2);

        // An unknown id changes nothing and schedules no save.
        m_test->clock.advance(std::chrono::minutes(1));
        // The minute lets the save caused by the two toggles run. Only from zero pending timers
        // does the zero after the unknown id show that nothing was scheduled.
        QCOMPARE(m_test->clock.pendingCount(), 0);
        store.toggleTodo(QUuid::createUuid());
        QCOMPARE(configChanged.count(), 2);
        QCOMPARE(m_test->clock.pendingCount(), 0);
    }

    // The key is the local date without zero padding, so 7 March 2026 gives "2026-3-7". The times
    // lie one second after and one second before midnight to catch a shift into a neighbouring
    // day.
    void dayKeyFollowsTheFrozenDate()
    {
        AppStore &store = makeStore({});
        store.setFrozenDate(QDateTime(QDate(2026, 3, 7), QTime(0, 0, 1)));
        QCOMPARE(store.dayKey(), "2026-3-7");
        store.setFrozenDate(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        QCOMPARE(store.dayKey(), "2026-12-31");
        // Unfrozen, the store's clock decides.
        store.setFrozenDate(std::nullopt);
        // Converted to local time first, because near midnight the UTC date can be another day.
        const QDate today = m_test->clock.now().toLocalTime().date();
        QCOMPARE(store.dayKey(),
                 QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day()));
    }

    // "count" is what the widget shows on 7 March 2026 and "after" the text stored once one more
    // glass is drunk.
    void waterCount_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("glasses");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("after");
        QTest::newRow("today") << "2026-3-7"
                               << "3" << qint64(3) << "4";
        // The fraction is dropped before adding, so 3.9 counts as 3 and is stored as "4", not
        // "4.9".
        QTest::newRow("today, fraction cut") << "2026-3-7"
                                             << "3.9" << qint64(3) << "4";
        QTest::newRow("yesterday") << "2026-3-6"
                                   << "5" << qint64(0) << "1";
        // Days are compared as text, so a padded date does not match the key "2026-3-7" and
        // counting starts again at one.
        QTest::newRow("today zero-padded is another day") << "2026-03-07"
                                                          << "5" << qint64(0) << "1";
        QTest::newRow("no day") << ""
                                << "5" << qint64(0) << "1";
        QTest::newRow("today, unreadable count") << "2026-3-7"
                                                 << "many" << qint64(0) << "1";
        // One more than the largest signed 32-bit number, so a count held in an int would overflow
        // here.
        QTest::newRow("past 32 bits") << "2026-3-7"
                                      << "2147483647" << qint64(2147483647) << "2147483648";
        QTest::newRow("up to the largest a save keeps") << "2026-3-7"
                                                        << "999999999998" << qint64(999999999998)
                                                        << "999999999999";
    }

    void waterCount()
    {
        QFETCH(QString, day);
        QFETCH(QString, glasses);
        QFETCH(qint64, count);
        QFETCH(QString, after);
        const DockWidget water
            = timerWidget("drinkWater", { { "day", day }, { "glasses", glasses }, { "remind", "true" } });
        AppStore &store = makeStore({ water });
        store.setFrozenDate(QDateTime(QDate(2026, 3, 7), QTime(8, 0)));
        const qint64 counted = store.waterCount(water);
        QCOMPARE(counted, count);

        store.drink(water);
        const DockWidget drunk = stored(water.id);
        // The whole map is compared: drinking rewrites the day and the glasses but must leave the
        // unrelated "remind" option alone.
        QCOMPARE(drunk.options,
                 (Options { { "day", "2026-3-7" }, { "glasses", after }, { "remind", "true" } }));
        const qint64 countedAfter = store.waterCount(drunk);
        QCOMPARE(countedAfter, after.toLongLong());

        // The next morning starts from nothing.
        store.setFrozenDate(QDateTime(QDate(2026, 3, 8), QTime(0, 0)));
        // The widget still says "2026-3-7" while the key is now "2026-3-8", so the old count is
        // ignored without anything being rewritten.
        QCOMPARE(store.waterCount(drunk), 0);
    }

    // Counts no save would keep still read without a conversion out of range.
    void waterCountStaysInRange_data()
    {
        QTest::addColumn<QString>("glasses");
        QTest::addColumn<qint64>("count");
        // Doubles just below 2^63 are 1024 apart, so this is 2^63 - 1024, the last value that
        // converts exactly.
        QTest::newRow("largest double below 2^63") << "9223372036854774784" << qint64(9223372036854774784);
        // As a double this text rounds up to 2^63, one past the qint64 range, so the result has to
        // be held at the maximum.
        QTest::newRow("2^63 - 1 reads as 2^63") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("far beyond") << "1e300" << std::numeric_limits<qint64>::max();
        QTest::newRow("far below") << "-1e300" << std::numeric_limits<qint64>::min();
    }

    void waterCountStaysInRange()
    {
        QFETCH(QString, glasses);
        QFETCH(qint64, count);
        // The day matches the frozen date; otherwise the count would be 0 and the number never
        // tested.
        const DockWidget water = timerWidget("drinkWater", { { "day", "2026-3-7" }, { "glasses", glasses } });
        AppStore &store = makeStore({ water });
        store.setFrozenDate(QDateTime(QDate(2026, 3, 7), QTime(8, 0)));
        const qint64 counted = store.waterCount(water);
        QCOMPARE(counted, count);
    }

    // "length" is the number of seconds from the start to the expected deadline.
    void startRunsForTheFullLength_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        QTest::addColumn<double>("length");
        // Without minutes a timer runs for 25 minutes, 25 * 60 = 1500 seconds.
        QTest::newRow("no minutes") << "timer" << Options {} << 1500.0;
        // 0.001 minutes is 0.06 seconds, which is raised to the shortest length of one second.
        QTest::newRow("under a second") << "timer" << Options { { "minutes", "0.001" } } << 1.0;
        // 2000 minutes would be 120000 seconds, which is cut to one day.
        QTest::newRow("over a day") << "timer" << Options { { "minutes", "2000" } } << 86400.0;
        // Time left from a pause wins over the configured 600 seconds.
        QTest::newRow("paused") << "timer" << Options { { "minutes", "10" }, { "remaining", "42.5" } }
                                << 42.5;
        // Nothing left means the timer ran out, so it starts over with its full 10 minutes.
        QTest::newRow("finished") << "timer" << Options { { "minutes", "10" }, { "remaining", "0" } }
                                  << 600.0;
        QTest::newRow("exercise") << "exercise" << Options { { "minutes", "2" } } << 120.0;
        QTest::newRow("pomodoro short break") << "pomodoro" << Options { { "phase", "shortBreak" } } << 300.0;
        QTest::newRow("pomodoro fresh") << "pomodoro" << Options { { "minutes", "50" } } << 3000.0;
        QTest::newRow("posture") << "posture" << Options { { "minutes", "30" }, { "phase", "standing" } }
                                 << 1800.0;
    }

    void startRunsForTheFullLength()
    {
        QFETCH(QString, kind);
        QFETCH(Options, options);
        QFETCH(double, length);
        const DockWidget timer = timerWidget(kind, options);
        AppStore &store = makeStore({ timer });
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        store.toggleTimer(timer);

        // Starting only adds a deadline. A "remaining" from an earlier pause stays in the options,
        // and the paused row expects it next to a deadline 42.5 seconds ahead.
        Options running = options;
        running.insert("deadline", instant(length));
        QCOMPARE(stored(timer.id).options, running);
        QCOMPARE(configChanged.count(), 1);
    }

    // Started at 0, the deadline is 1500; pausing at 10 stores 1490 and drops the deadline.
    // Resuming at 100 gives a deadline of 1590, so the 90 seconds spent paused cost nothing.
    void pauseKeepsTheTimeLeft()
    {
        const DockWidget timer = timerWidget("timer", { { "minutes", "25" } });
        AppStore &store = makeStore({ timer });

        store.toggleTimer(timer);
        freezeAt(10);
        store.toggleTimer(stored(timer.id));
        QCOMPARE(stored(timer.id).options, (Options { { "minutes", "25" }, { "remaining", "1490.0" } }));

        freezeAt(100);
        store.toggleTimer(stored(timer.id));
        QCOMPARE(stored(timer.id).options.value("deadline"), instant(100 + 1490));
        QCOMPARE(TimeMath::remaining(stored(timer.id), *store.frozenDate()), 1490.0);

        // A deadline already past pauses at nothing left.
        freezeAt(5000);
        store.toggleTimer(stored(timer.id));
        QCOMPARE(stored(timer.id).options.value("remaining"), "0.0");
        QVERIFY(!stored(timer.id).options.contains("deadline"));
    }

    // A deadline that is not a number still marks the timer as running, so the toggle pauses it.
    // No time can be worked out from it, and the earlier "remaining" is kept, rewritten as "30.0".
    void pausingAnUnreadableDeadline()
    {
        const DockWidget timer = timerWidget("timer", { { "deadline", "soon" }, { "remaining", "30" } });
        AppStore &store = makeStore({ timer });
        store.toggleTimer(timer);
        QCOMPARE(stored(timer.id).options, (Options { { "remaining", "30.0" } }));
    }

    void frozenDateDecidesNow()
    {
        const DockWidget timer = timerWidget("timer", { { "minutes", "1" } });
        AppStore &store = makeStore({ timer });
        store.setFrozenDate(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
        store.toggleTimer(timer);
        QCOMPARE(stored(timer.id).options.value("deadline"), "1700000060.0");
        store.setFrozenDate(std::nullopt);
        // The timer is still running from the first toggle, so without this reset the next one
        // would pause it instead of setting a new deadline.
        store.resetTimer(stored(timer.id));
        store.toggleTimer(stored(timer.id));
        QCOMPARE(stored(timer.id).options.value("deadline"), instant(60));
    }

    // While running, the options hold a "started" instant; pausing adds the time since then to
    // "elapsed" and removes it. Here 5 seconds, then 27.5 - 20 = 7.5 more, make 12.5.
    void stopwatchCountsAcrossPauses()
    {
        const DockWidget watch = timerWidget("stopwatch");
        AppStore &store = makeStore({ watch });

        store.toggleTimer(watch);
        QCOMPARE(stored(watch.id).options, (Options { { "started", instant(0) } }));
        freezeAt(5);
        store.toggleTimer(stored(watch.id));
        QCOMPARE(stored(watch.id).options, (Options { { "elapsed", "5.0" } }));

        freezeAt(20);
        store.toggleTimer(stored(watch.id));
        QCOMPARE(stored(watch.id).options, (Options { { "elapsed", "5.0" }, { "started", instant(20) } }));
        freezeAt(27.5);
        QCOMPARE(TimeMath::elapsed(stored(watch.id), *store.frozenDate()), 12.5);
        store.toggleTimer(stored(watch.id));
        QCOMPARE(stored(watch.id).options, (Options { { "elapsed", "12.5" } }));

        // An empty start counts as stopped.
        DockWidget emptied = stored(watch.id);
        emptied.options.insert("started", "");
        // Stores the edited copy, so that the store and the widget passed to the toggle agree on
        // the empty start.
        store.update(emptied);
        store.toggleTimer(emptied);
        QCOMPARE(stored(watch.id).options.value("started"), instant(27.5));
    }

    void resetClearsTheRunningState_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        QTest::addColumn<Options>("after");
        // The deadline and the time left go, while the configured minutes stay.
        QTest::newRow("running timer")
            << "timer" << Options { { "minutes", "5" }, { "deadline", instant(30) }, { "remaining", "9" } }
            << Options { { "minutes", "5" } };
        // A pomodoro also loses its phase and session count, but keeps "autoContinue", which is a
        // setting and not progress.
        QTest::newRow("pomodoro in a break") << "pomodoro"
                                             << Options { { "phase", "longBreak" },
                                                          { "sessions", "4" },
                                                          { "remaining", "900.0" },
                                                          { "autoContinue", "true" } }
                                             << Options { { "autoContinue", "true" } };
        QTest::newRow("stopwatch") << "stopwatch"
                                   << Options { { "elapsed", "12.0" }, { "started", instant(-3) } }
                                   << Options {};
        // Resetting a timer with nothing to clear leaves its options as they were.
        QTest::newRow("stopped") << "timer" << Options { { "minutes", "5" } }
                                 << Options { { "minutes", "5" } };
    }

    void resetClearsTheRunningState()
    {
        QFETCH(QString, kind);
        QFETCH(Options, options);
        QFETCH(Options, after);
        const DockWidget timer = timerWidget(kind, options);
        AppStore &store = makeStore({ timer });
        store.resetTimer(timer);
        QCOMPARE(stored(timer.id).options, after);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc include after it is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(AppStoreTimersTest)
#include "AppStoreTimersTest.moc"
