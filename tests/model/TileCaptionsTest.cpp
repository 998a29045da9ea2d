/*
 * Pins down the texts and numbers that TileCaptions and TimerFace give for a widget, from the
 * pomodoro phase line to the search prompt. The table-driven tests read their rows from the
 * function of the same name ending in _data, which Qt Test calls first; the others compare
 * directly. Widgets are built by captionWidget from a kind and string options, and the clock test
 * hands over captionNow in place of the system time, so its results do not depend on when it runs.
 */
#include "model/faces/TileCaptions.h"

#include "model/faces/TimerFace.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

using Options = QMap<QString, QString>;

namespace {

// Deadlines and start times in the clock rows are written as offsets from these same 1,800,000,000
// seconds, so a change here means changing those rows too.
const QDateTime captionNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Gives the widget a fresh id and leaves its third field empty. Without options the map is empty,
// which is how the rows reach the defaults.
DockWidget captionWidget(const QString &kind, Options options = {})
{
    return DockWidget { QUuid::createUuid(), kind, QString(), std::move(options) };
}

} // namespace

class TileCaptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whole_data();
    void whole();
    void timerCaption_data();
    void timerCaption();
    void timerClock_data();
    void timerClock();
    void tenthsStayADigit();
    void progressUnitAndPercent();
    void waterAndHabit_data();
    void waterAndHabit();
    void todosStepsAndPrompts();
};

void TileCaptionsTest::whole_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("whole");
    QTest::newRow("cut toward zero") << 6.9 << qint64(6);
    QTest::newRow("negative cut toward zero") << -6.9 << qint64(-6);
    QTest::newRow("not a number") << notANumber << qint64(0);
    QTest::newRow("infinite") << infinity << qint64(0);
    QTest::newRow("past the range") << 1e300 << std::numeric_limits<qint64>::max();
    // The largest qint64 is 2^63 - 1, which a double cannot hold, so 2^63 is the first double past
    // the range. A plain cast of it would be undefined behaviour; the rule is to stop at the
    // maximum.
    QTest::newRow("2^63") << 9223372036854775808.0 << std::numeric_limits<qint64>::max();
    QTest::newRow("below the range") << -1e300 << std::numeric_limits<qint64>::min();
    // Unlike its positive twin, -2^63 fits both types, so this value is still inside the range.
    QTest::newRow("lowest exactly") << -9223372036854775808.0 << std::numeric_limits<qint64>::min();
}

void TileCaptionsTest::whole()
{
    QFETCH(double, value);
    QFETCH(qint64, whole);
    QCOMPARE(TileCaptions::whole(value), whole);
}

void TileCaptionsTest::timerCaption_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The first number is the sessions modulo the cycle length, plus one: 5 % 4 + 1 = 2. Without a
    // phase the widget counts as being in focus.
    QTest::newRow("pomodoro, no phase")
        << "pomodoro" << Options { { "sessions", "5" }, { "cycleLength", "4" } } << "Pomodoro"
        << "Focus 2/4";
    QTest::newRow("pomodoro, break") << "pomodoro"
                                     << Options { { "phase", "shortBreak" },
                                                  { "sessions", "5" },
                                                  { "cycleLength", "4" } }
                                     << "Pomodoro"
                                     << "Break 2/4";
    // With no cycle length given, 4 is used, and 3 % 4 + 1 = 4.
    QTest::newRow("pomodoro, last of the cycle")
        << "pomodoro" << Options { { "phase", "longBreak" }, { "sessions", "3" } } << "Pomodoro"
        << "Break 4/4";
    // A length of 0 counts as 1, because a modulo by zero is undefined: 7 % 1 + 1 = 1.
    QTest::newRow("cycle of 0") << "pomodoro" << Options { { "cycleLength", "0" }, { "sessions", "7" } }
                                << "Pomodoro"
                                << "Focus 1/1";
    QTest::newRow("cycle of 1") << "pomodoro" << Options { { "cycleLength", "1" } } << "Pomodoro"
                                << "Focus 1/1";
    // In C++ -5 % 4 is -1, which would show as 0. The remainder has to be wrapped into 0 to 3
    // before one is added: -1 + 4 = 3, shown as 4.
    QTest::newRow("negative sessions never go below 1")
        << "pomodoro" << Options { { "sessions", "-5" } } << "Pomodoro"
        << "Focus 4/4";
    // Both options stop at the largest qint64. Equal numbers leave a remainder of 0, so the count
    // shows 1 without overflowing.
    QTest::newRow("huge sessions") << "pomodoro"
                                   << Options { { "sessions", "1e300" }, { "cycleLength", "1e300" } }
                                   << "Pomodoro"
                                   << "Focus 1/9223372036854775807";
    QTest::newRow("posture standing") << "posture" << Options { { "phase", "standing" } } << "Posture"
                                      << "Standing";
    QTest::newRow("posture, no phase") << "posture" << Options {} << "Posture"
                                       << "Seated";
    // A phase other than the usual ones is still shown, both words with a capital first letter and
    // the rest in lower case.
    QTest::newRow("posture, two words") << "posture" << Options { { "phase", "wALK about" } } << "Posture"
                                        << "Walk About";
    QTest::newRow("countdown without title") << "timer" << Options {} << "Timer"
                                             << "TIMER";
    // The caption comes from the name passed in, not from the kind, so a timer named "tea" reads
    // "TEA".
    QTest::newRow("countdown titled tea") << "timer" << Options {} << "tea"
                                          << "TEA";
    QTest::newRow("stopwatch") << "stopwatch" << Options {} << "Stopwatch"
                               << "STOPWATCH";
}

void TileCaptionsTest::timerCaption()
{
    QFETCH(QString, kind);
    QFETCH(Options, options);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QCOMPARE(TimerFace::caption(captionWidget(kind, options), name), caption);
}

void TileCaptionsTest::timerClock_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QString>("clock");
    // 83.47 s is 1 min 23.47 s. The tenth is cut, not rounded, so .47 shows as .4.
    QTest::newRow("stopwatch 83.47 s") << "stopwatch" << Options { { "elapsed", "83.47" } } << "01:23.4";
    QTest::newRow("stopwatch 3723.05 s")
        << "stopwatch" << Options { { "elapsed", "3723.05" } } << "1:02:03.0";
    // 10 s already counted plus a start 5.25 s before captionNow make 15.25 s. The 'f' format is
    // needed because QString::number writes a double with six significant digits by default, which
    // would turn the start into 1.8e+09.
    QTest::newRow("stopwatch running")
        << "stopwatch"
        << Options { { "elapsed", "10" }, { "started", QString::number(1'800'000'000 - 5.25, 'f', 2) } }
        << "00:15.2";
    QTest::newRow("stopwatch never started") << "stopwatch" << Options {} << "00:00.0";
    // A deadline 30 s in the past stops at zero instead of counting on below it.
    QTest::newRow("countdown passed its deadline")
        << "timer" << Options { { "deadline", QString::number(1'800'000'000 - 30) } } << "00:00";
    QTest::newRow("countdown running")
        << "timer" << Options { { "deadline", QString::number(1'800'000'000 + 299) } } << "04:59";
    QTest::newRow("pomodoro paused, full length") << "pomodoro" << Options {} << "25:00";
}

void TileCaptionsTest::timerClock()
{
    QFETCH(QString, kind);
    QFETCH(Options, options);
    QFETCH(QString, clock);
    QCOMPARE(TimerFace::clock(captionWidget(kind, options), captionNow), clock);
}

void TileCaptionsTest::tenthsStayADigit()
{
    QCOMPARE(TimerFace::tenths(83.47), 4);
    QCOMPARE(TimerFace::tenths(0.99), 9);
    // The result is one digit of the clock text, so a negative, huge or non-finite number of
    // seconds has to give 0 rather than a sign or several digits.
    QCOMPARE(TimerFace::tenths(-3.7), 0);
    QCOMPARE(TimerFace::tenths(1e300), 0);
    QCOMPARE(TimerFace::tenths(notANumber), 0);
    QCOMPARE(TimerFace::tenths(-infinity), 0);
}

void TileCaptionsTest::progressUnitAndPercent()
{
    QCOMPARE(TimerFace::progressUnit("calendarYearProgress"), CalendarUnit::Year);
    QCOMPARE(TimerFace::progressUnit("calendarMonthProgress"), CalendarUnit::Month);
    QCOMPARE(TimerFace::progressUnit("calendarDayProgress"), CalendarUnit::Day);
    // Kinds are matched to the letter: an unknown one, or one that differs only in case, falls
    // back to the day.
    QCOMPARE(TimerFace::progressUnit("somethingElse"), CalendarUnit::Day);
    QCOMPARE(TimerFace::progressUnit("calendaryearProgress"), CalendarUnit::Day);

    QCOMPARE(TimerFace::percent(0), u"0%"_s);
    // 37.5 is cut to 37. Cutting also keeps 0.999 at 99%, so 100% appears only once the whole is
    // reached.
    QCOMPARE(TimerFace::percent(0.375), u"37%"_s);
    QCOMPARE(TimerFace::percent(0.75), u"75%"_s);
    QCOMPARE(TimerFace::percent(0.999), u"99%"_s);
    QCOMPARE(TimerFace::percent(1), u"100%"_s);
    // A fraction that is not a number counts as 0, and one above 1 stops at 100%.
    QCOMPARE(TimerFace::percent(notANumber), u"0%"_s);
    QCOMPARE(TimerFace::percent(7), u"100%"_s);
}

void TileCaptionsTest::waterAndHabit_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<qint64>("goal");
    QTest::addColumn<bool>("done");
    // One table serves two methods. Rows about the goal set no day, so the habit is not done; rows
    // about the day set no goal, so the default of 8 glasses applies.
    QTest::newRow("no options") << Options {} << qint64(8) << false;
    QTest::newRow("goal 6.9") << Options { { "goal", "6.9" } } << qint64(6) << false;
    QTest::newRow("goal not a number") << Options { { "goal", "lots" } } << qint64(8) << false;
    QTest::newRow("goal past the range")
        << Options { { "goal", "1e30" } } << std::numeric_limits<qint64>::max() << false;
    // The day is compared with 7 March 2025, which waterAndHabit passes in. It counts with or
    // without zero padding, but a space before it makes it unreadable.
    QTest::newRow("done today") << Options { { "day", "2025-3-7" } } << qint64(8) << true;
    QTest::newRow("done today, as the habit panel writes it")
        << Options { { "day", "2025-03-07" } } << qint64(8) << true;
    QTest::newRow("done yesterday") << Options { { "day", "2025-3-6" } } << qint64(8) << false;
    QTest::newRow("another year") << Options { { "day", "2024-3-7" } } << qint64(8) << false;
    QTest::newRow("blank around the key") << Options { { "day", " 2025-3-7" } } << qint64(8) << false;
}

void TileCaptionsTest::waterAndHabit()
{
    QFETCH(Options, options);
    QFETCH(qint64, goal);
    QFETCH(bool, done);
    QCOMPARE(TileCaptions::waterGoal(captionWidget("drinkWater", options)), goal);
    QCOMPARE(TileCaptions::habitDone(captionWidget("habitTracker", options), QDate(2025, 3, 7)), done);
}

void TileCaptionsTest::todosStepsAndPrompts()
{
    QCOMPARE(TileCaptions::waterLine(3, 8), u"3 / 8"_s);
    // Drinking more than the goal is shown as it is, not cut to 8 / 8.
    QCOMPARE(TileCaptions::waterLine(10, 8), u"10 / 8"_s);

    QCOMPARE(TileCaptions::habitName(captionWidget("habitTracker")), u"Daily habit"_s);
    // A missing name gets the default, while a stored empty one stays empty.
    QCOMPARE(TileCaptions::habitName(captionWidget("habitTracker", { { "habit", "" } })), QString());

    const QList<TodoItem> todos { { QUuid::createUuid(), "Write", true },
                                  { QUuid::createUuid(), "Read", false },
                                  { QUuid::createUuid(), "Walk", false } };
    QCOMPARE(TileCaptions::openTodos(todos).size(), 2);
    // "Write" is done, so the headline is the first open item in list order, "Read". With nothing
    // open, or no items at all, a fixed sentence takes its place.
    QCOMPARE(TileCaptions::todoHeadline(todos), u"Read"_s);
    QCOMPARE(TileCaptions::todoHeadline({ todos.first() }), u"A little room to focus"_s);
    QCOMPARE(TileCaptions::todoHeadline({}), u"A little room to focus"_s);

    QCOMPARE(TileCaptions::stepLine(0), u"Add steps"_s);
    // Only 1 takes the singular, and 0 becomes an invitation instead of a count.
    QCOMPARE(TileCaptions::stepLine(1), u"1 step"_s);
    QCOMPARE(TileCaptions::stepLine(2), u"2 steps"_s);
    QCOMPARE(TileCaptions::stepLine(12), u"12 steps"_s);

    QCOMPARE(TileCaptions::searchPrompt("webSearch"), u"Search the web…"_s);
    QCOMPARE(TileCaptions::searchPrompt("finderSearch"), u"Search files…"_s);
    // The match is case-sensitive, so this spelling gets the file prompt.
    QCOMPARE(TileCaptions::searchPrompt("WebSearch"), u"Search files…"_s);
}

QTEST_GUILESS_MAIN(TileCaptionsTest)
#include "TileCaptionsTest.moc"
