/*
 * Checks how two routines move on once their deadline has passed, always measured against a fixed
 * "now" so that no result depends on the clock. A row gives the options and a deadline relative to
 * now; routine builds the widget, advance returns a changed copy, and expectedPosture lays the
 * expected changes over the original options. Comparing the whole option map also proves that
 * nothing else was altered. NaN stands for "no deadline" in both the input and the expected
 * result.
 */
#include "model/common/LocaleFreeNumber.h"
#include "model/routines/PomodoroMath.h"
#include "model/routines/PostureMath.h"

#include <QTest>
#include <cmath>

using Options = QMap<QString, QString>;

namespace {

constexpr qint64 nowSeconds = 1'800'000'000;
// Given in UTC, so the time zone of the machine plays no part.
const QDateTime postureNow = QDateTime::fromSecsSinceEpoch(nowSeconds, Qt::UTC);

// A deadline some seconds from now (negative: in the past); NaN leaves it out.
DockWidget routine(const QString &kind, Options options, double deadline)
{
    // NaN is unequal even to itself, so it has to be recognised with isnan and not with a
    // comparison. When it is given, a "deadline" already among the options stays as it is, which
    // the row with an unreadable deadline relies on.
    if (!std::isnan(deadline)) {
        options.insert(QStringLiteral("deadline"),
                       formatLocaleFreeNumber(static_cast<double>(nowSeconds) + deadline));
    }
    return DockWidget { QUuid::createUuid(), kind, QStringLiteral("Focus"), std::move(options) };
}

const double none = std::nan("");

// The expected options after an advance: the given ones, with the deadline as whole seconds
// from now (NaN for none).
Options expectedPosture(const DockWidget &before, const Options &changes, double deadline)
{
    Options options = before.options;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        options.insert(it.key(), it.value());
    }
    // The original still carries the old deadline. It is taken out first, so that an expected NaN
    // means the key must be gone, not merely changed.
    options.remove(QStringLiteral("deadline"));
    if (!std::isnan(deadline)) {
        // The text is put together from a whole number, apart from the number formatting used
        // elsewhere: 290 gives "1800000290.0". The cast drops fractions, so the tables must state
        // expected deadlines in whole seconds.
        options.insert(QStringLiteral("deadline"),
                       QString::number(nowSeconds + static_cast<qint64>(deadline)) + QStringLiteral(".0"));
    }
    return options;
}

} // namespace

class PomodoroPostureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pomodoroDuration_data();
    void pomodoroDuration();
    void pomodoroAdvance_data();
    void pomodoroAdvance();
    void postureAdvance_data();
    void postureAdvance();
    void notDueIsUnchanged_data();
    void notDueIsUnchanged();
};

void PomodoroPostureTest::pomodoroDuration_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<double>("seconds");
    QTest::newRow("focus default") << Options {} << "work" << 1500.0;
    QTest::newRow("short break default") << Options {} << "shortBreak" << 300.0;
    QTest::newRow("long break default") << Options {} << "longBreak" << 900.0;
    // A phase that is not known takes the focus length from "minutes": 50 × 60 = 3000.
    QTest::newRow("unknown phase is focus") << Options { { "minutes", "50" } } << "nap" << 3000.0;
    QTest::newRow("break set") << Options { { "shortBreak", "7.5" } } << "shortBreak" << 450.0;
    // Lengths are held between one second and one day. Zero minutes is raised to 1 s here, and the
    // 5000 minutes below, 300,000 s, are cut to 86,400 s.
    QTest::newRow("below a second") << Options { { "longBreak", "0" } } << "longBreak" << 1.0;
    QTest::newRow("beyond a day") << Options { { "minutes", "5000" } } << "work" << 86400.0;
    // A number followed by other text is not read in part; the default of five minutes applies.
    QTest::newRow("unreadable") << Options { { "shortBreak", "5 min" } } << "shortBreak" << 300.0;
}

void PomodoroPostureTest::pomodoroDuration()
{
    QFETCH(Options, options);
    QFETCH(QString, phase);
    QFETCH(double, seconds);
    QCOMPARE(PomodoroMath::duration(routine("pomodoro", options, none), phase), seconds);
}

// A finished focus phase adds one to "sessions", and the break is long when the new count is a
// multiple of the cycle length, four by default. A finished break leaves the count alone. Without
// "autoContinue" the routine stops after one step, with the full length of the next phase in
// "remaining" and no deadline. In the row that runs for a day, the count of 45 is the first focus
// phase plus 11 cycles of four.
void PomodoroPostureTest::pomodoroAdvance_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<double>("deadline");
    QTest::addColumn<Options>("changes");
    QTest::addColumn<double>("newDeadline");

    QTest::newRow("fourth focus ends in a long break")
        << Options { { "phase", "work" }, { "sessions", "3" } } << -10.0
        << Options { { "phase", "longBreak" }, { "sessions", "4" }, { "remaining", "900.0" } } << none;
    QTest::newRow("first focus ends in a short break")
        << Options { { "phase", "work" }, { "sessions", "0" } } << -10.0
        << Options { { "phase", "shortBreak" }, { "sessions", "1" }, { "remaining", "300.0" } } << none;
    QTest::newRow("no phase counts as focus")
        << Options {} << -10.0
        << Options { { "phase", "shortBreak" }, { "sessions", "1" }, { "remaining", "300.0" } } << none;
    QTest::newRow("break ends in focus")
        << Options { { "phase", "shortBreak" }, { "sessions", "2" } } << -10.0
        << Options { { "phase", "work" }, { "sessions", "2" }, { "remaining", "1500.0" } } << none;
    // A deadline exactly at now is already due.
    QTest::newRow("unknown phase counts as a break")
        << Options { { "phase", "nap" }, { "sessions", "2" } } << 0.0
        << Options { { "phase", "work" }, { "sessions", "2" }, { "remaining", "1500.0" } } << none;
    // The fraction is dropped before counting: 2.9 becomes 2, then 3, which is not a multiple of
    // four, so the break is short.
    QTest::newRow("sessions whole part")
        << Options { { "phase", "work" }, { "sessions", "2.9" } } << -10.0
        << Options { { "phase", "shortBreak" }, { "sessions", "3" }, { "remaining", "300.0" } } << none;
    QTest::newRow("negative sessions start from zero")
        << Options { { "phase", "work" }, { "sessions", "-7" } } << -10.0
        << Options { { "phase", "shortBreak" }, { "sessions", "1" }, { "remaining", "300.0" } } << none;
    // The cycle length is raised to at least 1, and each count is a multiple of 1.
    QTest::newRow("cycle of zero makes every break long")
        << Options { { "cycleLength", "0" } } << -10.0
        << Options { { "phase", "longBreak" }, { "sessions", "1" }, { "remaining", "900.0" } } << none;
    QTest::newRow("cycle of 99 acts as 12")
        << Options { { "cycleLength", "99" }, { "sessions", "11" } } << -10.0
        << Options { { "phase", "longBreak" }, { "sessions", "12" }, { "remaining", "900.0" } } << none;
    // The fraction is dropped here too: 1 + 1 = 2 completes a cycle of two.
    QTest::newRow("cycle of 2.9 acts as 2")
        << Options { { "cycleLength", "2.9" }, { "sessions", "1" } } << -10.0
        << Options { { "phase", "longBreak" }, { "sessions", "2" }, { "remaining", "900.0" } } << none;
    // The next phase starts where the last one ended, not at now: -10 + 300 = 290. Time that
    // passed unnoticed is therefore not added to the routine.
    QTest::newRow("continuing runs from the old deadline")
        << Options { { "autoContinue", "true" }, { "sessions", "0" } } << -10.0
        << Options { { "phase", "shortBreak" }, { "sessions", "1" }, { "remaining", "300.0" } } << 290.0;
    QTest::newRow("continue only on exactly true")
        << Options { { "autoContinue", "True" } } << -10.0
        << Options { { "phase", "shortBreak" }, { "sessions", "1" }, { "remaining", "300.0" } } << none;
    // A cycle of four focus phases lasts 130 minutes; 11 of them fit in the day, then one short
    // break and the running focus phase.
    QTest::newRow("continuing after a day")
        << Options { { "autoContinue", "true" }, { "sessions", "0" } } << -86400.0
        << Options { { "phase", "work" }, { "sessions", "45" }, { "remaining", "1500.0" } } << 1200.0;
    // Zero lengths become one second each, so 1000 steps cover only 1000 of the 5000 overdue
    // seconds. The loop then ends with the deadline removed. Half of the steps finished a focus
    // phase, hence 500 sessions, and the last one finished a break.
    QTest::newRow("gives up after a thousand phases")
        << Options { { "autoContinue", "true" },
                     { "minutes", "0" },
                     { "shortBreak", "0" },
                     { "longBreak", "0" } }
        << -5000.0 << Options { { "phase", "work" }, { "sessions", "500" }, { "remaining", "1.0" } } << none;
}

void PomodoroPostureTest::pomodoroAdvance()
{
    QFETCH(Options, options);
    QFETCH(double, deadline);
    QFETCH(Options, changes);
    QFETCH(double, newDeadline);
    const DockWidget before = routine("pomodoro", options, deadline);
    const DockWidget after = PomodoroMath::advance(before, postureNow);
    QCOMPARE(after.options, expectedPosture(before, changes, newDeadline));
    // The id and the title lie outside the options, so they need checks of their own.
    QCOMPARE(after.id, before.id);
    QCOMPARE(after.title, before.title);
}

// Posture alternates between two phases and counts no sessions. Unlike the pomodoro it continues
// when "autoContinue" is absent; any value given other than "true" stops it.
void PomodoroPostureTest::postureAdvance_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<double>("deadline");
    QTest::addColumn<Options>("changes");
    QTest::addColumn<double>("newDeadline");

    QTest::newRow("seated by default, then standing")
        << Options {} << -10.0 << Options { { "phase", "standing" }, { "remaining", "300.0" } } << 290.0;
    QTest::newRow("standing, then seated")
        << Options { { "phase", "standing" } } << -10.0
        << Options { { "phase", "seated" }, { "remaining", "1500.0" } } << 1490.0;
    QTest::newRow("unknown phase counts as seated")
        << Options { { "phase", "lying" } } << 0.0
        << Options { { "phase", "standing" }, { "remaining", "300.0" } } << 300.0;
    // Three whole cycles fit in 6,000 s; the standing phase after them ended 300 s ago.
    QTest::newRow("whole cycles skipped")
        << Options { { "phase", "seated" } } << -6000.0
        << Options { { "phase", "seated" }, { "remaining", "1500.0" } } << 1200.0;
    // One cycle is 600 + 120 = 720 s, longer than the 700 s overdue, so none is skipped. The
    // seated phase runs from -700 to -100 and the standing one from there to 20.
    QTest::newRow("own lengths") << Options { { "phase", "standing" },
                                              { "minutes", "10" },
                                              { "standingMinutes", "2" } }
                                 << -700.0 << Options { { "phase", "standing" }, { "remaining", "120.0" } }
                                 << 20.0;
    // When it stops, only one step is taken however long ago the deadline was, and the new phase
    // keeps its full length.
    QTest::newRow("stops unless continuing")
        << Options { { "autoContinue", "false" } } << -6000.0
        << Options { { "phase", "standing" }, { "remaining", "300.0" } } << none;
    QTest::newRow("stops on any text but true")
        << Options { { "autoContinue", "yes" }, { "phase", "standing" } } << -10.0
        << Options { { "phase", "seated" }, { "remaining", "1500.0" } } << none;
}

void PomodoroPostureTest::postureAdvance()
{
    QFETCH(Options, options);
    QFETCH(double, deadline);
    QFETCH(Options, changes);
    QFETCH(double, newDeadline);
    const DockWidget before = routine("posture", options, deadline);
    QCOMPARE(PostureMath::advance(before, postureNow).options, expectedPosture(before, changes, newDeadline));
}

// Cases in which both functions have to return the widget as it is: a deadline still ahead, none
// at all, one that cannot be read, or a kind that belongs to neither.
void PomodoroPostureTest::notDueIsUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Options>("options");
    QTest::addColumn<double>("deadline");
    QTest::newRow("pomodoro running") << "pomodoro" << Options { { "autoContinue", "true" } } << 0.5;
    QTest::newRow("pomodoro paused") << "pomodoro" << Options { { "remaining", "12.0" } } << none;
    QTest::newRow("pomodoro deadline unreadable")
        << "pomodoro" << Options { { "deadline", "yesterday" } } << none;
    QTest::newRow("posture running") << "posture" << Options {} << 10.0;
    QTest::newRow("posture paused") << "posture" << Options { { "phase", "standing" } } << none;
    // The deadline has passed, so only the check of the kind keeps this widget unchanged.
    QTest::newRow("other kind past its deadline") << "timer" << Options {} << -10.0;
}

void PomodoroPostureTest::notDueIsUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(Options, options);
    QFETCH(double, deadline);
    const DockWidget before = routine(kind, options, deadline);
    // Both functions see each row, and the whole widget is compared, not just its options.
    QCOMPARE(PomodoroMath::advance(before, postureNow), before);
    QCOMPARE(PostureMath::advance(before, postureNow), before);
}

QTEST_GUILESS_MAIN(PomodoroPostureTest)
#include "PomodoroPostureTest.moc"
