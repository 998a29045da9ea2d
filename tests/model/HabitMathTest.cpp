/*
 * Checks the day arithmetic behind the habit widget, whose state lives entirely in its string
 * options. HabitMath::completed turns the history, or else the older single day, into a set of day
 * keys; streak counts back over such days, and toggled returns a widget with today marked or
 * unmarked. The current moment and the time zone are passed in, so every expectation rests on the
 * 3rd of March 2026 in UTC and not on the clock of the machine.
 */
#include "model/routines/HabitMath.h"

#include <QTest>

using Options = QMap<QString, QString>;

namespace {

// Defined ahead of the moment below, which uses it: globals of one source file are initialised in
// the order they are written.
const QTimeZone utc("UTC");
// The 3rd of March 2026, in the afternoon.
const QDateTime third = QDateTime(QDate(2026, 3, 3), QTime(15, 0), utc);

DockWidget habit(Options options)
{
    return DockWidget { QUuid::createUuid(), QStringLiteral("habitTracker"), QString(), std::move(options) };
}

// Consecutive day keys ending on the given day.
QStringList daysUpTo(const QDate &last, int count)
{
    // Oldest first: a count of 3 ending on the 3rd of March gives the 1st, 2nd and 3rd.
    QStringList keys;
    for (int i = count - 1; i >= 0; --i) {
        keys.append(last.addDays(-i).toString(QStringLiteral("yyyy-MM-dd")));
    }
    return keys;
}

} // namespace

class HabitMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completed_data();
    void completed();
    void key();
    void streak_data();
    void streak();
    void toggled();
    void toggledKeepsTheNewestDays();
};

void HabitMathTest::completed_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<QStringList>("days");
    QTest::newRow("history") << Options { { "history", "2026-03-01,2026-03-02" } }
                             << QStringList { "2026-03-01", "2026-03-02" };
    QTest::newRow("empty pieces dropped")
        << Options { { "history", ",,2026-03-02,," } } << QStringList { "2026-03-02" };
    // The blank after the comma stays in the key, so that piece equals no day key.
    QTest::newRow("pieces taken verbatim")
        << Options { { "history", "2026-03-01, 2026-03-02" } } << QStringList { "2026-03-01", " 2026-03-02" };
    // The single day is not added to a history that has entries.
    QTest::newRow("history wins over day")
        << Options { { "history", "2026-03-01" }, { "day", "2026-3-2" } } << QStringList { "2026-03-01" };
    // The single day is parsed and written again with padding, unlike the pieces of a history.
    QTest::newRow("unpadded day") << Options { { "day", "2026-3-2" } } << QStringList { "2026-03-02" };
    // Only commas leave no entries, so the single day is used after all.
    QTest::newRow("day of an empty history")
        << Options { { "history", ",," }, { "day", "2026-03-02" } } << QStringList { "2026-03-02" };
    QTest::newRow("day too short") << Options { { "day", "2026-3" } } << QStringList {};
    QTest::newRow("day with a piece that is no integer")
        << Options { { "day", "2026-3x-2" } } << QStringList {};
    // A blank inside a piece makes the whole day invalid; it is not trimmed away.
    QTest::newRow("day with a blank") << Options { { "day", "2026- 3-2" } } << QStringList {};
    QTest::newRow("nothing") << Options {} << QStringList {};
}

void HabitMathTest::completed()
{
    QFETCH(Options, options);
    QFETCH(QStringList, days);
    // Compared as sets, so the order of the days does not matter.
    QCOMPARE(HabitMath::completed(habit(options)), QSet<QString>(days.cbegin(), days.cend()));
}

void HabitMathTest::key()
{
    QCOMPARE(HabitMath::key(QDateTime(QDate(2026, 3, 7), QTime(0, 0), utc), utc), "2026-03-07");
    // Late evening in UTC is already the next day in Berlin.
    const QDateTime evening(QDate(2026, 3, 7), QTime(23, 30), utc);
    // Berlin is one hour ahead of UTC in early March, which makes 23:30 on the 7th 00:30 on the
    // 8th.
    QCOMPARE(HabitMath::key(evening, QTimeZone("Europe/Berlin")), "2026-03-08");
    // The year is padded to four digits, which keeps the text order of the keys the same as their
    // date order.
    QCOMPARE(HabitMath::key(QDateTime(QDate(987, 1, 2), QTime(12, 0), utc), utc), "0987-01-02");
}

void HabitMathTest::streak_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("days");
    // An unmarked today does not break the streak: counting then starts from yesterday.
    QTest::newRow("up to yesterday while today is open") << "2026-03-01,2026-03-02" << 2;
    QTest::newRow("today marked") << "2026-03-01,2026-03-02,2026-03-03" << 3;
    QTest::newRow("gap yesterday, today open") << "2026-03-01" << 0;
    // Today counts, and the open 2nd ends the streak before the 1st is reached.
    QTest::newRow("gap yesterday, today marked") << "2026-03-01,2026-03-03" << 1;
    QTest::newRow("padded with empty pieces") << ",,2026-03-02,," << 1;
    QTest::newRow("a blank never matches") << " 2026-03-02" << 0;
    QTest::newRow("only the future") << "2026-03-04" << 0;
    // 2026 is not a leap year, so the 1st of March follows the 28th of February.
    QTest::newRow("across a month") << "2026-02-27,2026-02-28,2026-03-01,2026-03-02" << 4;
    // Counting stops at 730 days although 800 in a row are marked.
    QTest::newRow("longer than two years") << daysUpTo(QDate(2026, 3, 3), 800).join(QLatin1Char(',')) << 730;
}

void HabitMathTest::streak()
{
    QFETCH(QString, history);
    QFETCH(int, days);
    QCOMPARE(HabitMath::streak(habit({ { "history", history } }), third, utc), days);
}

void HabitMathTest::toggled()
{
    // The days are out of order on purpose: the result below has them sorted. The habit option has
    // to survive both toggles.
    const DockWidget open = habit({ { "history", "2026-03-02,2026-03-01" }, { "habit", "Read" } });
    const DockWidget marked = HabitMath::toggled(open, third, utc);
    QCOMPARE(marked.options,
             (Options { { "history", "2026-03-01,2026-03-02,2026-03-03" },
                        { "day", "2026-03-03" },
                        { "habit", "Read" } }));
    QCOMPARE(HabitMath::streak(marked, third, utc), 3);

    const DockWidget unmarked = HabitMath::toggled(marked, third, utc);
    // Unmarking removes the day option altogether and does not set it back to the 2nd.
    QCOMPARE(unmarked.options, (Options { { "history", "2026-03-01,2026-03-02" }, { "habit", "Read" } }));

    // An older widget that knew only its day moves to a history.
    const DockWidget older = HabitMath::toggled(habit({ { "day", "2026-3-2" } }), third, utc);
    // The old day enters the history in its padded form, ahead of today.
    QCOMPARE(older.options.value("history"), "2026-03-02,2026-03-03");
}

void HabitMathTest::toggledKeepsTheNewestDays()
{
    // Already at the most a history keeps, and ending yesterday, so marking today makes 731 and
    // one has to go.
    const QStringList days = daysUpTo(QDate(2026, 3, 2), 730);
    const DockWidget marked
        = HabitMath::toggled(habit({ { "history", days.join(QLatin1Char(',')) } }), third, utc);
    const QStringList history = marked.options.value("history").split(QLatin1Char(','));
    QCOMPARE(history.size(), 730);
    // The oldest day, at index 0, was dropped, so the history now starts with the second.
    QCOMPARE(history.first(), days.at(1));
    QCOMPARE(history.last(), "2026-03-03");
    // The 730 days left have no gap, so trimming the history does not shorten the longest streak
    // that can be shown.
    QCOMPARE(HabitMath::streak(marked, third, utc), 730);
}

QTEST_GUILESS_MAIN(HabitMathTest)
#include "HabitMathTest.moc"
