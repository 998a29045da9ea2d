/*
 * Runs three clock widgets through a data-driven scenario and compares the text TimerFace draws
 * for them. Each row gives an optional sleep, a list of wall clock steps and the expected texts.
 * Every run starts the timers, lets seven seconds pass, applies the sleep and then the steps with
 * a heartbeat after each, and lets one more second pass. The expected texts therefore rest on
 * eight awake seconds plus any time asleep, and never on the steps.
 */
#include "model/faces/TimerFace.h"
#include "store/AppStore.h"
#include "support/TestStore.h"

#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr qint64 hour = 3'600'000;
constexpr qint64 day = 24 * hour;

} // namespace

// A running store with a timer, a pomodoro and a stopwatch while the wall clock is set, the
// machine sleeps, or both: what the tiles show.
class AppStoreClockStepTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timersKeepWhatRemainedWhenTheClockIsSet_data()
    {
        QTest::addColumn<qint64>("asleep");
        // Each step of the wall clock in turn, in milliseconds.
        QTest::addColumn<QList<qint64>>("steps");
        // Whether the system tells of each step, or the store finds it out at its next beat.
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QString>("timer");
        QTest::addColumn<QString>("pomodoro");
        QTest::addColumn<QString>("stopwatch");

        // Eight seconds have run: 90:00 less 0:08 is 1:29:52, 25:00 less 0:08 is 24:52, and the
        // stopwatch has counted up to 00:08.0. The zero is spelled qint64(0) because QTest checks
        // each value against its column's type, and a plain 0 is an int.
        QTest::newRow("set back an hour") << qint64(0) << QList<qint64> { -hour } << true << "1:29:52"
                                          << "Focus 1/4 24:52"
                                          << "00:08.0";
        QTest::newRow("set forward a day") << qint64(0) << QList<qint64> { day } << true << "1:29:52"
                                           << "Focus 1/4 24:52"
                                           << "00:08.0";
        QTest::newRow("set forward a day and put right")
            << qint64(0) << QList<qint64> { day, -day } << true << "1:29:52"
            << "Focus 1/4 24:52"
            << "00:08.0";
        QTest::newRow("set back, untold") << qint64(0) << QList<qint64> { -hour } << false << "1:29:52"
                                          << "Focus 1/4 24:52"
                                          << "00:08.0";
        QTest::newRow("set forward a day, untold") << qint64(0) << QList<qint64> { day } << false << "1:29:52"
                                                   << "Focus 1/4 24:52"
                                                   << "00:08.0";
        // Time asleep still counts.
        QTest::newRow("asleep an hour") << hour << QList<qint64> {} << true << "29:52"
                                        << "Break 2/4 05:00"
                                        << "1:00:08.0";
        // Same texts as the row above, since the step back must not cancel the hour slept. The
        // timer has 90:00 less 1:00:08, which is 29:52, and the 25 minute focus ran out during the
        // sleep, so the break is showing.
        QTest::newRow("asleep an hour, set back as it woke")
            << hour << QList<qint64> { -hour } << true << "29:52"
            << "Break 2/4 05:00"
            << "1:00:08.0";
    }

    void timersKeepWhatRemainedWhenTheClockIsSet()
    {
        QFETCH(qint64, asleep);
        QFETCH(QList<qint64>, steps);
        QFETCH(bool, announced);
        QFETCH(QString, timer);
        QFETCH(QString, pomodoro);
        QFETCH(QString, stopwatch);

        TestStore t;
        AppStore &store = t.create();
        const QList<DockWidget> widgets {
            DockWidget { QUuid::createUuid(), "timer", QString(), { { "minutes", "90" } } },
            DockWidget { QUuid::createUuid(), "pomodoro", QString(), {} },
            DockWidget { QUuid::createUuid(), "stopwatch", QString(), {} },
        };
        DockConfiguration config = store.config();
        config.profiles.first().widgets = widgets;
        store.setConfig(config);
        store.start();
        // The first toggle sets each of them running. The local list is enough to name them, but
        // it does not receive the running state.
        for (const DockWidget &widget : widgets) {
            store.toggleTimer(widget);
        }
        t.clock.advance(7s);

        if (asleep > 0) {
            t.clock.sleep(std::chrono::milliseconds(asleep));
        }
        for (const qint64 step : steps) {
            t.clock.stepWallClock(std::chrono::milliseconds(step), announced);
            // A beat may come at once, before the system's word of the step.
            store.heartbeat();
        }
        t.clock.advance(1s);

        // Read again from the store, in the order the widgets were configured, so indexes 0, 1 and
        // 2 are timer, pomodoro and stopwatch.
        const QList<DockWidget> shown = store.widgets();
        QCOMPARE(TimerFace::clock(shown.at(0), t.clock.now()), timer);
        QCOMPARE(TimerFace::caption(shown.at(1), QString()) + u' '
                     + TimerFace::clock(shown.at(1), t.clock.now()),
                 pomodoro);
        QCOMPARE(TimerFace::clock(shown.at(2), t.clock.now()), stopwatch);
    }
};

QTEST_GUILESS_MAIN(AppStoreClockStepTest)
#include "AppStoreClockStepTest.moc"
