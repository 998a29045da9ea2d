/*
 * Drives the store's heartbeat with a clock moved by hand and checks two results of each beat: the
 * options written back into the widgets and the notices posted. A test describes its widgets,
 * loads them through makeStore(), starts timers or plants deadlines and stamps, then advances time
 * with beatAfter(). Widgets are plain values, so results are read back by id with stored(), and
 * the recording notifier keeps the notices in order. beatAfter() and stored() reach the store
 * through m_test, so a store must have been created first. Permission requests are answered from
 * the event loop, so those tests wait for the outcome instead of reading it at once.
 */
#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/Notifier.h"
#include "store/AppStore.h"
#include "support/TestStore.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;
using Options = QMap<QString, QString>;
using Posted = QList<QStringList>;

namespace {

// Keeps what would have been shown; answers the permission question later, as a real service
// does.
class RecordingNotifier : public Notifier
{
public:
    void post(const QString &title, const QString &body) override { posted.append({ title, body }); }
    QCoro::Task<bool> deliver(const QString &title, const QString &body) override
    {
        // Goes into the same list as post(), so a test sees the notice whichever of the two ways
        // the store takes.
        post(title, body);
        co_return true;
    }

    QCoro::Task<bool> requestPermission() override
    {
        // Even a sleep of zero length suspends until the event loop runs, so the caller gets its
        // task back before there is an answer.
        co_await QCoro::sleepFor(0ms);
        // Set before the failure is thrown, so a request that fails counts as answered too.
        answered = true;
        if (failure) {
            // Thrown inside the coroutine, the exception is kept in the task and reaches whoever
            // awaits it, not the code that merely made the call.
            throw DomainError(*failure);
        }
        co_return granted;
    }

    Posted posted;
    bool granted = true;
    // When set, the request throws this message and granted is not looked at.
    std::optional<QString> failure;
    bool answered = false;
};

DockWidget advancingWidget(const QString &kind, const QString &title, Options options = {})
{
    return DockWidget { QUuid::createUuid(), kind, title, std::move(options) };
}

// Makes one profile per inner list, named P0, P1 and so on, and activates the first. The outer
// list must not be empty, because first() needs an element; a profile without widgets is fine.
DockConfiguration advancingConfiguration(const QList<QList<DockWidget>> &profiles, bool notifications = true)
{
    DockConfiguration config;
    // Removes whatever profiles a default configuration brings, so that the profile at index i is
    // the one built from the list at index i.
    config.profiles.clear();
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        config.profiles.append(
            DockProfile { QUuid::createUuid(), QStringLiteral("P%1").arg(i), profiles.at(i) });
    }
    config.activeProfileID = config.profiles.first().id;
    config.notificationsEnabled = notifications;
    return config;
}

// Notice bodies, compared word for word with what the store posts. The pomodoro uses the same
// break text for short and long breaks.
const QString finished = QStringLiteral("Your timer is finished.");
const QString toBreak = QStringLiteral("Time for a break.");
const QString toFocus = QStringLiteral("Ready for your next focus session.");
const QString toStand = QStringLiteral("Time to stand and stretch.");
const QString toSit = QStringLiteral("Return to a comfortable seated posture.");

} // namespace

class AppStoreAdvanceTest : public QObject
{
    Q_OBJECT

private:
    // Puts the notifier into the environment before the store is created, then loads the
    // configuration. The reference belongs to m_test and is dead once the store is reset or
    // cleanup() has run.
    AppStore &makeStore(const DockConfiguration &config)
    {
        m_test->environment.notifier = &m_notifier;
        AppStore &store = m_test->create();
        store.setConfig(config);
        return store;
    }

    // Moves the clock and runs one heartbeat.
    void beatAfter(std::chrono::milliseconds wait)
    {
        // The clock moves first, so the beat already sees the new time. However long the wait,
        // there is a single beat, which is how a sleeping computer is imitated.
        m_test->clock.advance(wait);
        m_test->store->heartbeat();
    }

    // Seconds since 1970 of the clock, shifted, as the store writes instants.
    QString instant(double offset = 0) const
    {
        // Milliseconds become seconds with a fraction: a clock at 1500 ms and an offset of -1 give
        // the value 0.5. The result is formatted like the store's own stamps because the tests
        // compare it as text.
        return formatLocaleFreeNumber(static_cast<double>(m_test->clock.now().toMSecsSinceEpoch()) / 1000.0
                                      + offset);
    }

    // Searches every profile, not just the active one, and returns a copy, so it has to be called
    // again after a beat to see new options. An unknown id gives a default-constructed widget.
    DockWidget stored(const QUuid &id) const
    {
        for (const DockProfile &profile : m_test->store->config().profiles) {
            for (const DockWidget &w : profile.widgets) {
                if (w.id == id) {
                    return w;
                }
            }
        }
        return {};
    }

    std::unique_ptr<TestStore> m_test;
    // Outlives the single tests, which is why init() sets it back. It is declared after m_test and
    // so would be destroyed first; cleanup() has dropped the store, which uses it, before that.
    RecordingNotifier m_notifier;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no store, clock position
    // or notice carries over.
    void init()
    {
        m_test = std::make_unique<TestStore>();
        QVERIFY(m_test->folder.isValid());
        m_notifier.posted.clear();
        m_notifier.granted = true;
        m_notifier.failure.reset();
        m_notifier.answered = false;
    }

    void cleanup() { m_test.reset(); }

    // The untitled rows expect the name of the kind as the title of the notice.
    void timerFinishesOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("titled") << "timer"
                                << "Tea"
                                << "Tea";
        QTest::newRow("untitled") << "timer"
                                  << ""
                                  << "Timer";
        QTest::newRow("exercise") << "exercise"
                                  << ""
                                  << "Exercise";
    }

    // A one-minute timer is not due at 59 s and is finished at exactly 60 s, with one notice and
    // one configuration change.
    void timerFinishesOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        const DockWidget timer = advancingWidget(kind, title, { { "minutes", "1" } });
        AppStore &store = makeStore(advancingConfiguration({ { timer } }));
        store.toggleTimer(timer);
        // Set up after the start, so that a change signalled by starting the timer is not counted.
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        // A second with nothing due writes nothing.
        beatAfter(59s);
        QCOMPARE(configChanged.count(), 0);
        QVERIFY(m_notifier.posted.isEmpty());

        beatAfter(1s);
        // Comparing the whole map also proves that the deadline is gone, not just that nothing
        // remains.
        QCOMPARE(stored(timer.id).options, (Options { { "minutes", "1" }, { "remaining", "0" } }));
        QCOMPARE(m_notifier.posted, (Posted { { shown, finished } }));
        QCOMPARE(configChanged.count(), 1);

        beatAfter(1s);
        beatAfter(1min);
        QCOMPARE(m_notifier.posted.size(), 1);
        QCOMPARE(configChanged.count(), 1);

        // Started again, it runs its whole length and is announced again.
        store.toggleTimer(stored(timer.id));
        // The stored remaining time is "0", yet the new run is not over at once: half a minute
        // brings nothing, the full minute brings the second notice.
        beatAfter(30s);
        QCOMPARE(m_notifier.posted.size(), 1);
        beatAfter(30s);
        QCOMPARE(m_notifier.posted, (Posted { { shown, finished }, { shown, finished } }));
    }

    // The deadline passed an hour before the first beat. The timer still ends with "0" remaining
    // rather than a negative time, and is announced late.
    void timerThatEndedWhileAsleep()
    {
        const DockWidget timer = advancingWidget("timer", "Bread", { { "minutes", "40" } });
        AppStore &store = makeStore(advancingConfiguration({ { timer } }));
        DockWidget running = timer;
        running.options.insert("deadline", instant(-3600));
        store.update(running);

        store.heartbeat();
        QCOMPARE(stored(timer.id).options, (Options { { "minutes", "40" }, { "remaining", "0" } }));
        QCOMPARE(m_notifier.posted, (Posted { { "Bread", finished } }));
    }

    // Every tick counts once, and only while counting is on.
    void ticksAreCountedWhileCounting()
    {
        // The inner braces are one profile without widgets, so the beat itself is all there is to
        // count.
        AppStore &store = makeStore(advancingConfiguration({ {} }));
        ProbeCounters::shared().reset();
        store.heartbeat();
        QCOMPARE(ProbeCounters::shared().snapshot().value("heartbeat"), 0);
        ProbeCounters::setEnabled(true);
        store.heartbeat();
        store.heartbeat();
        QCOMPARE(ProbeCounters::shared().snapshot().value("heartbeat"), 2);
    }

    // A beat of a full dock whose timers are idle looks nothing up in the catalog; an untitled
    // timer still gets its kind's name in its notice.
    void idleBeatLooksNothingUp()
    {
        const DockWidget timer = advancingWidget("timer", "", { { "minutes", "1" } });
        QList<DockWidget> row { timer };
        for (const char *kind :
             { "digitalClock", "weatherCurrent", "calendarNextEvent", "remindersToday", "quickTodo",
               "pomodoro", "cpu", "nowPlayingExpanded", "clipboard", "applications", "folderLauncher",
               "audioOutput", "topApps", "analyticsGitHub", "claudePlanUsage", "notAKind" }) {
            row.append(advancingWidget(QString::fromLatin1(kind), ""));
        }
        // The same row, ids included, stands in both profiles: 17 widgets twice. The running timer
        // is still expected to post a single notice.
        AppStore &store = makeStore(advancingConfiguration({ row, row }));
        ProbeCounters::setEnabled(true);
        // Cleared after the configuration is loaded, so lookups made while setting up do not
        // count.
        ProbeCounters::shared().reset();
        beatAfter(1s);
        beatAfter(1s);
        // Checked before the timer is started, since naming an untitled timer in its notice may
        // well need the catalog.
        QCOMPARE(ProbeCounters::shared().snapshot().value("catalogLookup"), 0);

        store.toggleTimer(stored(timer.id));
        beatAfter(1min);
        QCOMPARE(m_notifier.posted, (Posted { { "Timer", finished } }));
    }

    // The store remembers which timers it has announced. A past deadline planted on such a timer
    // is neither finished nor posted until resetTimer() makes it forget.
    void announcedTimerIsLeftAloneUntilReset()
    {
        const DockWidget timer = advancingWidget("timer", "Tea", { { "minutes", "1" } });
        AppStore &store = makeStore(advancingConfiguration({ { timer } }));
        store.toggleTimer(timer);
        beatAfter(60s);
        QCOMPARE(m_notifier.posted.size(), 1);

        // A deadline set by something other than a start, on a timer already announced.
        DockWidget restarted = stored(timer.id);
        restarted.options.insert("deadline", instant(-1));
        store.update(restarted);
        beatAfter(1s);
        // The whole widget is compared: even the overdue deadline stays where it was put.
        QCOMPARE(stored(timer.id), restarted);
        QCOMPARE(m_notifier.posted.size(), 1);

        store.resetTimer(stored(timer.id));
        // The very same overdue options as before, so the reset alone explains why the timer now
        // finishes and is announced.
        store.update(restarted);
        beatAfter(1s);
        QCOMPARE(stored(timer.id).options, (Options { { "minutes", "1" }, { "remaining", "0" } }));
        QCOMPARE(m_notifier.posted.size(), 2);
    }

    // An empty deadline counts as none: starting such a finished timer arms its notice again.
    void startingOverAnEmptyDeadlineAnnouncesAgain()
    {
        const DockWidget timer = advancingWidget("timer", "Tea", { { "minutes", "1" } });
        AppStore &store = makeStore(advancingConfiguration({ { timer } }));
        store.toggleTimer(timer);
        beatAfter(60s);
        QCOMPARE(m_notifier.posted.size(), 1);

        DockWidget emptied = stored(timer.id);
        // The key is present with an empty value. Taken for a running timer, the toggle below
        // would stop it instead of starting it.
        emptied.options.insert("deadline", QString());
        store.update(emptied);
        store.toggleTimer(stored(timer.id));
        // A deadline with a value proves that the toggle started the timer.
        QVERIFY(!stored(timer.id).options.value("deadline").isEmpty());
        beatAfter(60s);
        QCOMPARE(m_notifier.posted.size(), 2);
    }

    // The stopwatch carries an overdue deadline and "0" remaining, which would finish a timer, so
    // its kind alone must keep it out.
    void stopwatchIsNeverFinished()
    {
        const DockWidget watch
            = advancingWidget("stopwatch", "Run", { { "started", "1.0" }, { "remaining", "0" } });
        AppStore &store = makeStore(advancingConfiguration({ { watch } }));
        DockWidget odd = watch;
        odd.options.insert("deadline", instant(-10));
        store.update(odd);
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        beatAfter(1s);
        beatAfter(1h);
        QCOMPARE(stored(watch.id), odd);
        QCOMPARE(configChanged.count(), 0);
        QVERIFY(m_notifier.posted.isEmpty());
    }

    void routinesAdvanceOnEveryProfile()
    {
        const DockWidget shown = advancingWidget("cpu", "CPU");
        const DockWidget timer = advancingWidget("timer", "Elsewhere", { { "minutes", "1" } });
        const DockWidget pomodoro = advancingWidget("pomodoro", "Hidden focus");
        AppStore &store = makeStore(advancingConfiguration({ { shown }, { timer, pomodoro } }));
        store.toggleTimer(timer);
        store.toggleTimer(pomodoro);

        // One beat ends both the one-minute timer and the default 25-minute work phase on the
        // profile that is not active. The notices come in widget order.
        beatAfter(25min);
        QCOMPARE(m_notifier.posted, (Posted { { "Elsewhere", finished }, { "Hidden focus", toBreak } }));
        QCOMPARE(stored(timer.id).options.value("remaining"), "0");
        QCOMPARE(stored(pomodoro.id).options.value("phase"), "shortBreak");
        QCOMPARE(store.config().activeProfileID, store.config().profiles.first().id);
    }

    // With a cycle length of 2 the second work phase leads to the long break. The phases last 1500
    // s of work, 300 s for a short and 900 s for a long break.
    void pomodoroRunsThroughItsPhases()
    {
        const DockWidget pomodoro
            = advancingWidget("pomodoro", "", { { "autoContinue", "true" }, { "cycleLength", "2" } });
        AppStore &store = makeStore(advancingConfiguration({ { pomodoro } }));
        // Taken before the start and without moving the clock, so all expected deadlines can be
        // given as offsets from it.
        const QString start = instant();
        store.toggleTimer(pomodoro);
        const auto phase = [&] {
            const Options options = stored(pomodoro.id).options;
            return QStringList { options.value("phase"), options.value("sessions"),
                                 options.value("deadline") };
        };
        const auto at = [&start](double offset) { return formatLocaleFreeNumber(start.toDouble() + offset); };

        beatAfter(1499s);
        QVERIFY(m_notifier.posted.isEmpty());
        beatAfter(1s);
        // 1500 s of work plus 300 s of break make 1800. The later deadlines add up the same way:
        // 3300, 4200 and 5700. The session count rises when work ends and stays the same when a
        // break ends.
        QCOMPARE(phase(), (QStringList { "shortBreak", "1", at(1800) }));
        beatAfter(300s);
        QCOMPARE(phase(), (QStringList { "work", "1", at(3300) }));
        beatAfter(1500s);
        QCOMPARE(phase(), (QStringList { "longBreak", "2", at(4200) }));
        beatAfter(900s);
        QCOMPARE(phase(), (QStringList { "work", "2", at(5700) }));
        QCOMPARE(m_notifier.posted,
                 (Posted { { "Pomodoro", toBreak },
                           { "Pomodoro", toFocus },
                           { "Pomodoro", toBreak },
                           { "Pomodoro", toFocus } }));

        // Asleep for a day: one announcement for all the phases that passed.
        beatAfter(24h);
        QCOMPARE(m_notifier.posted.size(), 5);
        QVERIFY(stored(pomodoro.id).options.value("deadline").toDouble() > instant().toDouble());
        // A whole cycle is 4200 s, so a day holds 20 cycles of two sessions and 2400 s more,
        // enough for another. Counted phase by phase, that takes the sessions from 2 to 43; the
        // check is content with more than 20.
        QVERIFY(stored(pomodoro.id).options.value("sessions").toInt() > 20);
    }

    // The break is prepared with its full 300 s but has no deadline, so an hour of waiting changes
    // nothing until the user starts it.
    void pomodoroWaitsWithoutAutoContinue()
    {
        const DockWidget pomodoro = advancingWidget("pomodoro", "Focus");
        AppStore &store = makeStore(advancingConfiguration({ { pomodoro } }));
        store.toggleTimer(pomodoro);
        beatAfter(25min);
        QCOMPARE(stored(pomodoro.id).options,
                 (Options { { "phase", "shortBreak" }, { "sessions", "1" }, { "remaining", "300.0" } }));
        beatAfter(1h);
        QCOMPARE(m_notifier.posted, (Posted { { "Focus", toBreak } }));

        store.toggleTimer(stored(pomodoro.id));
        beatAfter(5min);
        QCOMPARE(stored(pomodoro.id).options.value("phase"), "work");
        QCOMPARE(m_notifier.posted, (Posted { { "Focus", toBreak }, { "Focus", toFocus } }));
    }

    // Unlike the pomodoro above, posture goes from phase to phase without being started again: 20
    // minutes seated, 2 standing, 20 seated.
    void postureRunsThroughItsPhases()
    {
        const DockWidget posture
            = advancingWidget("posture", "Desk", { { "minutes", "20" }, { "standingMinutes", "2" } });
        AppStore &store = makeStore(advancingConfiguration({ { posture } }));
        store.toggleTimer(posture);

        beatAfter(20min);
        QCOMPARE(stored(posture.id).options.value("phase"), "standing");
        QCOMPARE(stored(posture.id).options.value("remaining"), "120.0");
        beatAfter(2min);
        QCOMPARE(stored(posture.id).options.value("phase"), "seated");
        beatAfter(20min);
        QCOMPARE(m_notifier.posted, (Posted { { "Desk", toStand }, { "Desk", toSit }, { "Desk", toStand } }));
    }

    // The minutes column is the interval really expected: 1 is raised to 5, 600 is lowered to 240,
    // and a missing one becomes 60. A 0 means that no reminder may come.
    void reminders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("remind");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("minutes");
        QTest::newRow("water, below the shortest interval") << "drinkWater"
                                                            << "true"
                                                            << "1"
                                                            << "Take a moment for a glass of water." << 5;
        QTest::newRow("exercise, beyond the longest interval") << "exercise"
                                                               << "true"
                                                               << "600"
                                                               << "Take a break to move and stretch." << 240;
        QTest::newRow("posture, default interval") << "posture"
                                                   << "true"
                                                   << ""
                                                   << "Relax your shoulders and check your posture." << 60;
        QTest::newRow("not exactly true") << "drinkWater"
                                          << "yes"
                                          << "5"
                                          << "" << 0;
        QTest::newRow("not a reminder kind") << "timer"
                                             << "true"
                                             << "5"
                                             << "" << 0;
    }

    void reminders()
    {
        QFETCH(QString, kind);
        QFETCH(QString, remind);
        QFETCH(QString, interval);
        QFETCH(QString, body);
        QFETCH(int, minutes);
        Options options { { "remind", remind } };
        // An empty cell leaves the option out altogether, which is the case of the default
        // interval.
        if (!interval.isEmpty()) {
            options.insert("interval", interval);
        }
        const DockWidget reminder = advancingWidget(kind, "Me", options);
        makeStore(advancingConfiguration({ { reminder } }));

        // The first pass only stamps the time.
        m_test->store->heartbeat();
        QVERIFY(m_notifier.posted.isEmpty());
        if (minutes == 0) {
            // Five hours exceed the longest interval of 240 minutes, so a reminder that was
            // wrongly active would have shown by now.
            beatAfter(5h);
            // The widget is unchanged as a whole, so not even a time stamp was written.
            QCOMPARE(stored(reminder.id), reminder);
            QVERIFY(m_notifier.posted.isEmpty());
            return;
        }
        // The clock has not moved since the heartbeat, so this is the very instant the store must
        // have stamped.
        const QString stamp = instant();
        QCOMPARE(stored(reminder.id).options.value("lastReminder"), stamp);

        // One second short of the interval, which must neither post nor move the stamp. The next
        // second makes it due, and the stamp then moves to that beat.
        beatAfter(std::chrono::minutes(minutes) - 1s);
        QVERIFY(m_notifier.posted.isEmpty());
        QCOMPARE(stored(reminder.id).options.value("lastReminder"), stamp);
        beatAfter(1s);
        QCOMPARE(m_notifier.posted, (Posted { { "Me", body } }));
        QCOMPARE(stored(reminder.id).options.value("lastReminder"), instant());
        beatAfter(std::chrono::minutes(minutes));
        QCOMPARE(m_notifier.posted, (Posted { { "Me", body }, { "Me", body } }));
    }

    // A stamp that is not a number is treated like a missing one: the first beat writes the
    // current time without a notice, and the default hour starts from there.
    void unreadableReminderStampStartsAfresh()
    {
        const DockWidget water
            = advancingWidget("drinkWater", "Water", { { "remind", "true" }, { "lastReminder", "noon" } });
        makeStore(advancingConfiguration({ { water } }));
        m_test->store->heartbeat();
        QCOMPARE(stored(water.id).options.value("lastReminder"), instant());
        QVERIFY(m_notifier.posted.isEmpty());
        beatAfter(1h);
        QCOMPARE(m_notifier.posted.size(), 1);
    }

    void postureAnnouncesPhaseThenReminder()
    {
        // A last reminder at second 0 of 1970 is long overdue, so the reminder and the phase
        // change fall due in the same beat.
        const DockWidget posture = advancingWidget(
            "posture", "", { { "remind", "true" }, { "interval", "30" }, { "lastReminder", "0.0" } });
        AppStore &store = makeStore(advancingConfiguration({ { posture } }));
        DockWidget running = posture;
        running.options.insert("deadline", instant(-1));
        store.update(running);
        QSignalSpy configChanged(&store, &AppStore::configChanged);

        store.heartbeat();
        QCOMPARE(m_notifier.posted,
                 (Posted { { "Posture Reminder", toStand },
                           { "Posture Reminder", "Relax your shoulders and check your posture." } }));
        QCOMPARE(stored(posture.id).options.value("phase"), "standing");
        QCOMPARE(stored(posture.id).options.value("lastReminder"), instant());
        // Phase and stamp are written together, so listeners hear of one change, not two.
        QCOMPARE(configChanged.count(), 1);
    }

    // Switching notices off silences them but holds nothing back: timers finish, phases change and
    // reminder stamps move on.
    void switchedOffStillAdvances()
    {
        const DockWidget timer = advancingWidget("timer", "Tea", { { "minutes", "1" } });
        const DockWidget pomodoro = advancingWidget("pomodoro", "Focus");
        const DockWidget water
            = advancingWidget("drinkWater", "Water", { { "remind", "true" }, { "lastReminder", "0.0" } });
        AppStore &store = makeStore(advancingConfiguration({ { timer, pomodoro, water } }, false));
        store.toggleTimer(timer);
        store.toggleTimer(pomodoro);

        beatAfter(25min);
        QCOMPARE(stored(timer.id).options.value("remaining"), "0");
        QCOMPARE(stored(pomodoro.id).options.value("phase"), "shortBreak");
        QCOMPARE(stored(water.id).options.value("lastReminder"), instant());
        QVERIFY(m_notifier.posted.isEmpty());

        store.notify("Title", "Body");
        QVERIFY(m_notifier.posted.isEmpty());
    }

    void enableNotifications_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("granted") << true << std::optional<QString>() << true;
        QTest::newRow("refused") << false << std::optional<QString>() << false;
        // The permission would be granted here, so the exception alone must leave notifications
        // off.
        QTest::newRow("failed") << true << std::optional<QString>("No notification service.") << false;
    }

    void enableNotifications()
    {
        QFETCH(bool, granted);
        QFETCH(std::optional<QString>, failure);
        QFETCH(bool, enabled);
        // Starts from the opposite of the expected setting, so a store that ignored the answer
        // would fail in every row.
        AppStore &store = makeStore(advancingConfiguration({ {} }, !enabled));
        m_notifier.granted = granted;
        m_notifier.failure = failure;

        store.enableNotifications();
        // The answer comes later, on its own.
        QCOMPARE(store.config().notificationsEnabled, !enabled);
        QTRY_COMPARE(store.config().notificationsEnabled, enabled);
        // A refusal is not an error: the store reports one only when the request itself failed.
        QCOMPARE(store.error(), failure);

        store.notify("Title", "Body");
        QCOMPARE(m_notifier.posted.size(), enabled ? 1 : 0);
    }

    // The request is still open when the store is destroyed. Its answer then arrives in the event
    // loop and must not touch the store that asked.
    void answerAfterTheStoreIsGone()
    {
        makeStore(advancingConfiguration({ {} }, false)).enableNotifications();
        // No event loop has run since the request, so the answer cannot have come before the store
        // goes.
        m_test->store.reset();
        QTRY_VERIFY(m_notifier.answered);
    }

    void withoutNotificationService()
    {
        // Bypasses makeStore(), which would install the recording notifier. The planted deadline
        // is one second into 1970 and therefore long past.
        AppStore &store = m_test->create();
        store.setConfig(
            advancingConfiguration({ { advancingWidget("timer", "Tea", { { "deadline", "1.0" } }) } }));
        store.heartbeat();
        QCOMPARE(store.config().profiles.first().widgets.first().options.value("remaining"), "0");

        store.enableNotifications();
        // Checked without waiting: with no service to ask, the setting is off as soon as the call
        // returns, and no error is reported.
        QVERIFY(!store.config().notificationsEnabled);
        QVERIFY(!store.error());
    }
};

// Runs the tests under a QCoreApplication, which needs no display but gives the event loop that
// the delayed permission answers depend on.
QTEST_GUILESS_MAIN(AppStoreAdvanceTest)
#include "AppStoreAdvanceTest.moc"
