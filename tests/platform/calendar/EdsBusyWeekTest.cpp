#include "platform/calendar/DesktopCalendar.h"
#include "store/CalendarFeed.h"
#include "support/LocalTimeCalls.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// Events repeating every hour, each on the hour for half an hour, from a week ago on.
constexpr int hourlyEvents = 20;

QString utcStamp(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

} // namespace

// The real evolution-data-server, started on demand by the private session bus the test runs on,
// whose calendar holds a week of a busy user's repeating events (thousands of occurrences): the
// store's reload of the week at each minute leaves the main thread free of work for each of them,
// and still shows the week as it is, soonest first. Runs in America/New_York (set by the build).
class EdsBusyWeekTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QDateTime m_today;

    // The local clock's time that many days from today.
    QDateTime at(int days, QTime time) const { return QDateTime(m_today.date().addDays(days), time); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_today = QDateTime(QDate::currentDate(), QTime(0, 0));
        QString calendar
            = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Test//EN\r\n");
        const QDateTime first = m_today.addDays(-7);
        for (int i = 0; i < hourlyEvents; ++i) {
            calendar += QStringLiteral("BEGIN:VEVENT\r\nUID:hourly-%1@test\r\nDTSTAMP:20260101T000000Z\r\n"
                                       "DTSTART:%2\r\nDTEND:%3\r\nRRULE:FREQ=HOURLY\r\nSUMMARY:Hourly %1\r\n"
                                       "END:VEVENT\r\n")
                            .arg(QString::number(i), utcStamp(first), utcStamp(first.addSecs(1800)));
        }
        calendar += QStringLiteral("END:VCALENDAR\r\n");
        const QString path = m_home.filePath(QStringLiteral("data/evolution/calendar/system/calendar.ics"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(calendar.toUtf8());
        file.close();
        // The services the bus starts on demand get the temporary home.
        QVERIFY(!temporaryHomeEnvironment(m_home.path()).isEmpty());
    }

    void theMinutesReloadDoesNoWorkForEachEvent()
    {
        DesktopCalendar backend;
        backend.setNeeded(true);
        QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::events),
                                  CalendarBackend::Access::fullAccess, 60000);
        CalendarFeed feed(&backend);
        // 12:40: the occurrences of noon are over, the next ones start at 13:00.
        const QDateTime now = at(0, QTime(12, 40));
        connect(&backend, &CalendarBackend::changed, &feed, [&] { feed.loadCalendar(now); });
        feed.loadCalendar(now);
        QTRY_VERIFY_WITH_TIMEOUT(!feed.events().isEmpty(), 60000);

        // Every hour from 13:00 up to the same clock time a week on, once for each event.
        qsizetype hours = 0;
        for (QDateTime start = at(0, QTime(13, 0)); start < now.addDays(7); start = start.addSecs(3600)) {
            ++hours;
        }
        const QList<CalendarEvent> &events = feed.events();
        QCOMPARE(events.size(), hours * hourlyEvents);
        QCOMPARE(events.first().startDate, at(0, QTime(13, 0)));
        QCOMPARE(events.last().startDate, at(7, QTime(12, 0)));
        QVERIFY(std::is_sorted(events.cbegin(), events.cend(),
                               [](const CalendarEvent &a, const CalendarEvent &b) {
                                   return a.startDate.toMSecsSinceEpoch() < b.startDate.toMSecsSinceEpoch();
                               }));

        // The next minutes' reloads find the same week: nothing is announced, and the main thread
        // works out no occurrence's instant for it (a reload that did turned thousands of local
        // times into instants).
        QSignalSpy changed(&feed, &CalendarFeed::eventsChanged);
        const qint64 before = LocalTimeCalls::onMainThread();
        feed.loadCalendar(now.addSecs(60));
        feed.loadCalendar(now.addSecs(120));
        const qint64 onMainThread = LocalTimeCalls::onMainThread() - before;
        QVERIFY2(onMainThread < 40,
                 qPrintable(QStringLiteral("%1 local times on the main thread").arg(onMainThread)));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(feed.events().size(), hours * hourlyEvents);

        // At 13:30 the occurrences of 13:00 have just ended, and a week on, 13:00's are in the week.
        feed.loadCalendar(at(0, QTime(13, 30)));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(feed.events().size(), hours * hourlyEvents);
        QCOMPARE(feed.events().first().startDate, at(0, QTime(14, 0)));
        QCOMPARE(feed.events().last().startDate, at(7, QTime(13, 0)));

        // A day's agenda chooses today's events from the changed week without working out every
        // event's instant again; it changes next when the 14:00 ones start.
        const qint64 beforeChoice = LocalTimeCalls::onMainThread();
        const QList<CalendarEvent> agenda = feed.visibleEvents(
            QStringLiteral("calendarDayAgenda"), at(0, QTime(13, 30)), QTimeZone::systemTimeZone());
        const qint64 forChoice = LocalTimeCalls::onMainThread() - beforeChoice;
        QVERIFY2(forChoice < 40,
                 qPrintable(QStringLiteral("%1 local times on the main thread").arg(forChoice)));
        QCOMPARE(agenda.size(), 10 * hourlyEvents);
        QCOMPARE(agenda.first().startDate, at(0, QTime(14, 0)));
        QCOMPARE(agenda.last().startDate, at(0, QTime(23, 0)));
        QCOMPARE(feed.visibleEvents(QStringLiteral("calendarDayAgenda"), at(0, QTime(13, 59)),
                                    QTimeZone::systemTimeZone()),
                 agenda);
    }
};

QTEST_GUILESS_MAIN(EdsBusyWeekTest)
#include "EdsBusyWeekTest.moc"
