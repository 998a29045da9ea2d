/*
 * Checks how saved instants are corrected after the wall clock is set. Two readings, each of the
 * wall clock and the time since boot, give a step through ClockStep::between; ClockStep::shifted
 * then applies it to a configuration. Each row names a widget's options, how far both clocks moved
 * and the options expected afterwards. Instants such as a deadline must move with the step, while
 * durations and other options must stay.
 */
#include "model/time/ClockStep.h"

#include <QTest>

using Options = QMap<QString, QString>;

namespace {

// In milliseconds, the unit of both clock readings; the options themselves hold seconds as text.
constexpr qint64 hour = 3'600'000;

} // namespace

// Which instants a step of the wall clock moves, and what counts as a step.
class ClockStepTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shiftsWhatRunsOnInstants_data()
    {
        // The kind matters beside the options, since each kind of widget keeps its instants under
        // names of its own.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        // How far the wall clock and the time since boot moved between the two readings.
        QTest::addColumn<qint64>("wall");
        // The step is the wall clock's movement minus this one, so time that really passed, even
        // asleep, cancels out.
        QTest::addColumn<qint64>("boot");
        // Nothing moved when empty.
        QTest::addColumn<Options>("after");

        // The deadline is 5,400 seconds, the timer's 90 minutes, after 1,800,000,000, which is the
        // wall clock of the first reading.
        const Options timer { { "minutes", "90" }, { "deadline", "1800005400.0" } };
        // The step is -3,600 seconds: 1800005400 - 3600 = 1800001800. The timer keeps the time it
        // had left.
        QTest::newRow("timer, set back an hour")
            << "timer" << timer << -hour << qint64(0)
            << Options { { "minutes", "90" }, { "deadline", "1800001800.0" } };
        QTest::newRow("timer, set forward a day")
            << "timer" << timer << 24 * hour << qint64(0)
            << Options { { "minutes", "90" }, { "deadline", "1800091800.0" } };
        // The wall clock shows no change although an hour went by, so it was set back by that
        // hour: 0 - 1 hour gives the same step as the first row.
        QTest::newRow("timer, set back while the machine slept an hour")
            << "timer" << timer << qint64(0) << hour
            << Options { { "minutes", "90" }, { "deadline", "1800001800.0" } };
        // Both clocks moved by an hour, so the step is zero and the deadline stays; the sleep
        // counts towards the timer.
        QTest::newRow("timer, asleep an hour") << "timer" << timer << hour << hour << Options {};
        // A difference of 200 milliseconds is ignored, so small drifts between the two clocks
        // don't rewrite the configuration.
        QTest::newRow("timer, too little to be a step")
            << "timer" << timer << qint64(200) << qint64(0) << Options {};
        QTest::newRow("milliseconds kept") << "timer" << Options { { "deadline", "1800005393.123" } } << -hour
                                           << qint64(0) << Options { { "deadline", "1800001793.123" } };
        // 1800000000.5 - 1.5 = 1799999999.0: a whole second is still written with its ".0". The
        // phase and the session count stay as they were.
        QTest::newRow("a step to the second")
            << "pomodoro"
            << Options { { "deadline", "1800000000.5" }, { "phase", "work" }, { "sessions", "2" } }
            << qint64(-1500) << qint64(0)
            << Options { { "deadline", "1799999999.0" }, { "phase", "work" }, { "sessions", "2" } };
        // Only the start is an instant; "elapsed" is a length of time and must not move.
        QTest::newRow("stopwatch") << "stopwatch"
                                   << Options { { "started", "1800000000.0" }, { "elapsed", "12.5" } }
                                   << -hour << qint64(0)
                                   << Options { { "started", "1799996400.0" }, { "elapsed", "12.5" } };
        // A paused timer holds only the seconds left and no instant, so there is nothing to shift.
        QTest::newRow("paused timer")
            << "timer" << Options { { "remaining", "42.5" } } << -hour << qint64(0) << Options {};
        QTest::newRow("stopped stopwatch")
            << "stopwatch" << Options { { "elapsed", "12.5" } } << -hour << qint64(0) << Options {};
        QTest::newRow("interval reminder")
            << "drinkWater" << Options { { "remind", "true" }, { "lastReminder", "1800000000.0" } } << -hour
            << qint64(0) << Options { { "remind", "true" }, { "lastReminder", "1799996400.0" } };
        QTest::newRow("picture rotation")
            << "wallpaper" << Options { { "lastWallpaperChange", "1800000000.0" } } << 24 * hour << qint64(0)
            << Options { { "lastWallpaperChange", "1800086400.0" } };
        // Text that isn't a number is left as it is, and with no other instant in the options
        // nothing is changed.
        QTest::newRow("unreadable deadline")
            << "timer" << Options { { "deadline", "soon" } } << -hour << qint64(0) << Options {};
        // Validation refuses an instant before 1970, and no save could write it.
        QTest::newRow("moved before 1970")
            << "timer" << Options { { "deadline", "100.0" } } << -hour << qint64(0) << Options {};
    }

    void shiftsWhatRunsOnInstants()
    {
        QFETCH(QString, kind);
        QFETCH(Options, options);
        QFETCH(qint64, wall);
        QFETCH(qint64, boot);
        QFETCH(Options, after);
        DockConfiguration configuration;
        // The same widget, with the same id, goes into two profiles, so that a shift that stopped
        // at the first one would show.
        const DockWidget widget { QUuid::createUuid(), kind, QString(), options };
        configuration.profiles = { DockProfile { QUuid::createUuid(), QStringLiteral("Main"), { widget } },
                                   DockProfile { QUuid::createUuid(), QStringLiteral("Other"), { widget } } };

        // The seven hours since boot are just a starting value; only the differences between the
        // two readings matter to the step.
        const ClockStep::Reading before { 1'800'000'000'000, 7 * hour };
        const std::chrono::milliseconds step
            = ClockStep::between(before, { before.wall + wall, before.sinceBoot + boot });
        const std::optional<DockConfiguration> shifted = ClockStep::shifted(configuration, step);

        // An empty result means that nothing changed, so the caller can tell it from a
        // configuration that has to be saved.
        QCOMPARE(shifted.has_value(), !after.isEmpty());
        if (shifted) {
            // A widget kept in several profiles runs in each.
            QCOMPARE(shifted->profiles.at(0).widgets.at(0).options, after);
            QCOMPARE(shifted->profiles.at(1).widgets.at(0).options, after);
            // The shift changes options only; the widget must still be the same one by its id.
            QCOMPARE(shifted->profiles.at(0).widgets.at(0).id, widget.id);
        }
    }
};

QTEST_GUILESS_MAIN(ClockStepTest)
#include "ClockStepTest.moc"
