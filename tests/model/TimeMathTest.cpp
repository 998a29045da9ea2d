/*
 * Checks the arithmetic behind timers, stopwatches and calendar progress: how seconds become a
 * text, how a widget's stored options become remaining or elapsed seconds, and how far a day,
 * hour, month or year has run. Each test function reads the rows that its _data partner fills. The
 * widget tests pass timeNow as the present, and the rows write deadlines and starts relative to
 * it, so no result depends on the real clock.
 */
#include "model/time/TimeMath.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

using Options = QMap<QString, QString>;

namespace {

// Shared by the rows, through at(), and by the calls under test; the two must name the same
// instant or the offsets lose their meaning.
const QDateTime timeNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

DockWidget timeWidget(const QString &kind, Options options)
{
    return DockWidget { QUuid::createUuid(), kind, QString(), std::move(options) };
}

// Writes the time that lies offset seconds after timeNow, or before it when negative, as an option
// stores it. It stays an integer, so the text keeps its ten digits: at(90) is "1800000090".
QString at(qint64 offset)
{
    return QString::number(1'800'000'000 + offset);
}

} // namespace

class TimeMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void display_data();
    void display();
    void remaining_data();
    void remaining();
    void elapsed_data();
    void elapsed();
    void progress_data();
    void progress();
};

void TimeMathTest::display_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "00:00";
    QTest::newRow("cut toward zero") << 59.9 << "00:59";
    QTest::newRow("minutes") << 299.0 << "04:59";
    QTest::newRow("last of the hour") << 3599.0 << "59:59";
    QTest::newRow("one hour") << 3600.0 << "1:00:00";
    // 3909 s is 1 h, 5 min and 9 s. Minutes and seconds are padded to two digits, the hours are
    // not, and they run on past 24 instead of turning into days.
    QTest::newRow("hours unpadded") << 3909.0 << "1:05:09";
    QTest::newRow("more than a day") << 97200.0 << "27:00:00";
    QTest::newRow("negative") << -12.0 << "00:00";
    // 277777 h take 999,997,200 s; the other 2,799 s are 46 min 39 s. Larger finite values show
    // this same text, which bounds its length.
    QTest::newRow("largest shown") << 999'999'999.0 << "277777:46:39";
    QTest::newRow("beyond the largest") << 1e12 << "277777:46:39";
    // Values without a meaningful clock reading give a dash, while a negative number counts as
    // zero.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "—";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "—";
}

void TimeMathTest::display()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(TimeMath::display(seconds), text);
}

void TimeMathTest::remaining_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Options>("options");
    QTest::addColumn<double>("seconds");

    // The options are looked at in order: a readable deadline wins, then the remaining seconds,
    // then the full length from the minutes.
    QTest::newRow("running") << "timer" << Options { { "deadline", at(90) } } << 90.0;
    QTest::newRow("deadline passed, remaining ignored")
        << "timer" << Options { { "deadline", at(-5) }, { "remaining", "500" } } << 0.0;
    // An unreadable deadline is treated as if it were absent, so the timer counts as paused with
    // 42 s left.
    QTest::newRow("deadline not a number")
        << "timer" << Options { { "deadline", "abc" }, { "remaining", "42" } } << 42.0;
    // The space makes the deadline unreadable, and with no other option set the default of 25
    // minutes applies: 1500 s.
    QTest::newRow("deadline with a leading blank")
        << "timer" << Options { { "deadline", " " + at(90) } } << 1500.0;
    QTest::newRow("deadline infinite") << "timer" << Options { { "deadline", "inf" } } << 1500.0;
    QTest::newRow("paused") << "timer" << Options { { "remaining", "12.5" } } << 12.5;
    QTest::newRow("paused below zero") << "timer" << Options { { "remaining", "-5" } } << 0.0;
    // A remaining time of 0 is a real value, not a missing one. Taking it as missing would start a
    // finished timer again at 3 minutes.
    QTest::newRow("finished") << "timer" << Options { { "remaining", "0" }, { "minutes", "3" } } << 0.0;
    QTest::newRow("no minutes") << "timer" << Options {} << 1500.0;
    QTest::newRow("minutes zero") << "timer" << Options { { "minutes", "0" } } << 1.0;
    // 0.001 minutes are 0.06 s, raised to the shortest length of 1 s. At the other end 5000
    // minutes are 300,000 s, cut to one day of 86,400 s.
    QTest::newRow("minutes a fraction of a second") << "timer" << Options { { "minutes", "0.001" } } << 1.0;
    QTest::newRow("minutes beyond a day") << "timer" << Options { { "minutes", "5000" } } << 86400.0;
    QTest::newRow("minutes unreadable") << "timer" << Options { { "minutes", "x" } } << 1500.0;
    QTest::newRow("minutes of another kind") << "exercise" << Options { { "minutes", "2" } } << 120.0;
    QTest::newRow("pomodoro fresh") << "pomodoro" << Options {} << 1500.0;
    // A break takes its length from its own option, or 5 minutes by default for the short one; the
    // minutes option belongs to the focus phase.
    QTest::newRow("pomodoro short break default")
        << "pomodoro" << Options { { "phase", "shortBreak" } } << 300.0;
    QTest::newRow("pomodoro long break set")
        << "pomodoro" << Options { { "phase", "longBreak" }, { "longBreak", "20" } } << 1200.0;
    QTest::newRow("pomodoro break ignores minutes")
        << "pomodoro" << Options { { "phase", "shortBreak" }, { "minutes", "50" } } << 300.0;
}

void TimeMathTest::remaining()
{
    QFETCH(QString, kind);
    QFETCH(Options, options);
    QFETCH(double, seconds);
    QCOMPARE(TimeMath::remaining(timeWidget(kind, options), timeNow), seconds);
}

void TimeMathTest::elapsed_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<double>("seconds");

    QTest::newRow("never started") << Options {} << 0.0;
    QTest::newRow("stopped") << Options { { "elapsed", "90" } } << 90.0;
    // The 90 s stored at the last stop and the 30 s since the start add up to 120 s.
    QTest::newRow("running") << Options { { "elapsed", "90" }, { "started", at(-30) } } << 120.0;
    // A start after timeNow, as after the clock was set back, adds nothing; subtracting would make
    // the stopwatch run backwards.
    QTest::newRow("started in the future") << Options { { "elapsed", "90" }, { "started", at(30) } } << 90.0;
    QTest::newRow("started unreadable") << Options { { "elapsed", "90" }, { "started", "soon" } } << 90.0;
    // The start lies half a second before timeNow: 0.25 + 0.5 = 0.75.
    QTest::newRow("fractions kept") << Options { { "elapsed", "0.25" }, { "started", "1799999999.5" } }
                                    << 0.75;
}

void TimeMathTest::elapsed()
{
    QFETCH(Options, options);
    QFETCH(double, seconds);
    QCOMPARE(TimeMath::elapsed(timeWidget("stopwatch", options), timeNow), seconds);
}

void TimeMathTest::progress_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<CalendarUnit>("unit");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<double>("fraction");

    const QTimeZone utc("UTC");
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone kolkata("Asia/Kolkata");
    QTest::newRow("first instant of a day")
        << QDateTime(QDate(2026, 3, 7), QTime(0, 0), utc) << CalendarUnit::Day << "UTC"_ba << 0.0;
    QTest::newRow("noon") << QDateTime(QDate(2026, 3, 7), QTime(12, 0), utc) << CalendarUnit::Day << "UTC"_ba
                          << 0.5;
    QTest::newRow("noon in the calendar's zone") << QDateTime(QDate(2026, 3, 7), QTime(12, 0), berlin)
                                                 << CalendarUnit::Day << "Europe/Berlin"_ba << 0.5;
    // The day the clocks go forward has 23 hours; its noon lies 11 of them after midnight.
    QTest::newRow("noon of a short day") << QDateTime(QDate(2026, 3, 29), QTime(12, 0), berlin)
                                         << CalendarUnit::Day << "Europe/Berlin"_ba << 11.0 / 23.0;
    QTest::newRow("quarter past") << QDateTime(QDate(2026, 3, 7), QTime(9, 15), utc) << CalendarUnit::Hour
                                  << "UTC"_ba << 0.25;
    // India is 5 h 30 min ahead of UTC, so 9:45 there is 4:15 UTC. Taking the hour from UTC would
    // give 0.25; the local hour gives 45 / 60 = 0.75.
    QTest::newRow("hour on a half-hour offset") << QDateTime(QDate(2026, 3, 7), QTime(9, 45), kolkata)
                                                << CalendarUnit::Hour << "Asia/Kolkata"_ba << 0.75;
    // April has 30 days, and 15 of them have passed when the 16th begins.
    QTest::newRow("half of April") << QDateTime(QDate(2026, 4, 16), QTime(0, 0), utc) << CalendarUnit::Month
                                   << "UTC"_ba << 0.5;
    QTest::newRow("first of the year")
        << QDateTime(QDate(2026, 1, 1), QTime(0, 0), utc) << CalendarUnit::Year << "UTC"_ba << 0.0;
    // 2026 has 365 days, so one millisecond before its end the fraction is still below 1.
    QTest::newRow("last instant of the year")
        << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), utc) << CalendarUnit::Year << "UTC"_ba
        << 1.0 - 0.001 / (365.0 * 86400.0);
}

void TimeMathTest::progress()
{
    QFETCH(QDateTime, date);
    QFETCH(CalendarUnit, unit);
    QFETCH(QByteArray, zone);
    QFETCH(double, fraction);
    const QTimeZone timeZone(zone);
    // Named zones come from the time zone data available to Qt. Without them the row stops here
    // with a clear cause instead of a wrong fraction.
    QVERIFY(timeZone.isValid());
    const double result = TimeMath::progress(date, unit, timeZone);
    // An absolute tolerance is used because QCOMPARE compares doubles by relative difference,
    // which leaves no room at all when the expected fraction is 0.
    QVERIFY2(std::abs(result - fraction) < 1e-9, qPrintable(QString::number(result, 'g', 17)));
    QVERIFY(result >= 0 && result <= 1);
}

QTEST_GUILESS_MAIN(TimeMathTest)
#include "TimeMathTest.moc"
