/*
 * Feeds the same few instants to the token totals, the mail summary, the reminder selection and
 * the overdue check, and expects them to agree on where a day starts. Each data row gives a zone,
 * a day and whether midnight is missing from it. The test body confirms that premise, takes noon
 * as the current time, and places one item at 23:30 the evening before and one at 10:00.
 * Expectations read through startOfDay() and toLocalTime() use the process's local zone, so the
 * LocalZone object must come first and live to the end.
 */
#include "model/faces/ReminderFace.h"
#include "model/time/CalendarSelection.h"
#include "platform/CalendarBackend.h"
#include "services/connection/SentMailSummary.h"
#include "services/usage/GeminiHistory.h"
#include "support/LocalZone.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QJsonObject sentEmail(const QString &id, const QDateTime &created)
{
    // The time goes out in UTC, so the day has to be worked out in the zone: 23:30 in Santiago on
    // 7 September 2024 is already 03:30 on the 8th here.
    return QJsonObject { { u"id"_s, id },
                         { u"created_at"_s, created.toUTC().toString(Qt::ISODate) },
                         { u"last_event"_s, u"delivered"_s } };
}

CalendarReminder dueOn(const QString &id, const QDate &day, std::optional<QTime> time = std::nullopt)
{
    CalendarReminder reminder;
    reminder.identifier = id;
    reminder.dueDate = day;
    reminder.dueTime = time;
    return reminder;
}

} // namespace

// Days on which a change of time skips midnight (the clocks go from 00:00 to 01:00) begin at
// 01:00: what happened the evening before is not today's, and what is due that day is.
class SkippedMidnightTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dayBeginsAtItsFirstInstant_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("skipsMidnight");
        QTest::newRow("Santiago") << "America/Santiago"_ba << QDate(2024, 9, 8) << true;
        QTest::newRow("Havana") << "America/Havana"_ba << QDate(2024, 3, 10) << true;
        // The first of a month: the month begins at 01:00 too.
        QTest::newRow("Asuncion, first of the month") << "America/Asuncion"_ba << QDate(2023, 10, 1) << true;
        // The clocks change at 02:00 there: midnight is there as every day.
        QTest::newRow("Berlin, a change at two") << "Europe/Berlin"_ba << QDate(2024, 3, 31) << false;
    }
    void dayBeginsAtItsFirstInstant()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(bool, skipsMidnight);
        const LocalZone local(zone);
        const QTimeZone timeZone(zone);
        QVERIFY(timeZone.isValid());
        // Proves the row's premise first, so that time zone data with other rules fails here and
        // not in the figures below.
        QCOMPARE(QDateTime(day, QTime(0, 0), timeZone).isValid(), !skipsMidnight);

        const QDateTime now(day, QTime(12, 0), timeZone);
        const QDateTime lastEvening(day.addDays(-1), QTime(23, 30), timeZone);
        const QDateTime morning(day, QTime(10, 0), timeZone);
        const bool firstOfMonth = day.day() == 1;

        const LocalTokenTotals tokens = LocalTokenTotals::of(
            { LocalTokenRecord { u"s:evening"_s, lastEvening.toUTC(), 20 },
              LocalTokenRecord { u"s:morning"_s, morning.toUTC(), 100 } },
            now.toUTC(), timeZone);
        QCOMPARE(tokens.today, 100.0);
        // On the first, the evening's 20 tokens belong to the month before, which leaves 100; on 8
        // September both count, 20 + 100 = 120.
        QCOMPARE(tokens.month, firstOfMonth ? 100.0 : 120.0);

        const SentMailSummary mail = SentMailSummary::decode(
            { sentEmail(u"evening"_s, lastEvening), sentEmail(u"morning"_s, morning) }, now.toUTC(), timeZone,
            u"https://resend.test"_s);
        QCOMPARE(mail.today, 1);
        QCOMPARE(mail.month, firstOfMonth ? 1 : 2);

        // Due that day, with no time or at a time the clock skipped; and one due tomorrow.
        const CalendarReminder dateOnly = dueOn(u"date"_s, day);
        // On a day without midnight 00:30 does not exist either, and is expected to move on by the
        // skipped hour, to 01:30.
        const CalendarReminder halfPast = dueOn(u"half past"_s, day, QTime(0, 30));
        const CalendarReminder tomorrow = dueOn(u"tomorrow"_s, day.addDays(1));
        QCOMPARE(dateOnly.dueInstant(), day.startOfDay());
        QCOMPARE(dateOnly.dueInstant()->toLocalTime().time(), skipsMidnight ? QTime(1, 0) : QTime(0, 0));
        QCOMPARE(halfPast.dueInstant()->toLocalTime(),
                 QDateTime(day, skipsMidnight ? QTime(1, 30) : QTime(0, 30)));
        QStringList dueToday;
        for (const CalendarReminder &reminder : CalendarSelection::visibleReminders(
                 u"remindersToday"_s, QList { dateOnly, halfPast, tomorrow }, now.toUTC(), timeZone)) {
            dueToday.append(reminder.identifier);
        }
        QCOMPARE(dueToday, (QStringList { u"date"_s, u"half past"_s }));
        QVERIFY(ReminderFace::isOverdue(day, QTime(0, 30), now, timeZone));
        // The evening before is the counterpart to noon: the reminder must not be overdue before
        // its day has begun.
        QVERIFY(!ReminderFace::isOverdue(day, QTime(0, 30), lastEvening, timeZone));
    }
};

QTEST_GUILESS_MAIN(SkippedMidnightTest)
#include "SkippedMidnightTest.moc"
