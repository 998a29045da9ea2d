/*
 * Checks a calendar backend that reads .ics files from a folder, by copying fixtures into a
 * temporary folder and querying it. Events are turned into text lines and sorted before
 * comparison, while reminders are compared by identifier or in the backend's own order. The
 * reminder and access calls are coroutines, run to their end with QCoro::waitFor. The test
 * functions share one folder, emptied before each of them, so a test copies the fixtures it needs
 * first, and the change test also copies one while the backend is watching.
 */
#include "support/IcsCalendarBackend.h"

#include "support/TaskFailure.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

// Runs in America/New_York (set by the build): zoned, UTC and floating times must all come out
// as the right local instants, across the change to daylight-saving time on 8 March 2026.
namespace {

QDateTime localTime(int day, int hour, int minute = 0)
{
    // A wall-clock time in March 2026: the same hour is five hours behind UTC up to 7 March and
    // four from the morning of the 8th.
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

QStringList described(const QList<CalendarEvent> &events)
{
    QStringList lines;
    for (const CalendarEvent &event : events) {
        lines.append(event.startDate.toString(Qt::ISODate) + " " + event.endDate.toString(Qt::ISODate) + " "
                     + event.title + (event.isAllDay ? " (all day)" : ""));
    }
    // Lines begin with an ISO start time, so sorting the text sorts by time and the comparison
    // does not depend on the backend's order.
    lines.sort();
    return lines;
}

// The description of a failed access request; empty when it did not fail.
QCoro::Task<QString> requestFailure(CalendarBackend &backend, CalendarBackend::Kind kind)
{
    try {
        // A failed task throws where it is awaited, so the await must stand inside the try. A
        // refusal throws nothing and gives the empty text as well. The backend is held by
        // reference and must outlive the task.
        co_await backend.requestAccess(kind);
    } catch (const DomainError &failure) {
        co_return failure.message();
    }
    co_return QString();
}

QString line(const QDateTime &start, const QDateTime &end, const QString &title)
{
    // Must match the format of described() exactly; callers add " (all day)" to the title
    // themselves.
    return start.toString(Qt::ISODate) + " " + end.toString(Qt::ISODate) + " " + title;
}

} // namespace

class IcsCalendarBackendTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    void copyFixture(const QString &name)
    {
        // QFile::copy does not overwrite, so copying the same name twice in one test fails here.
        QVERIFY(QFile::copy(QFINDTESTDATA("fixtures/calendar/" + name), m_folder.filePath(name)));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function. Without it, files left by one test would add
    // events to the next, and copying a fixture again would fail.
    void init()
    {
        QVERIFY(m_folder.isValid());
        for (const QString &name : QDir(m_folder.path()).entryList(QDir::Files)) {
            QVERIFY(QFile::remove(m_folder.filePath(name)));
        }
    }

    void eventsInTheirZones()
    {
        copyFixture("zones.ics");
        IcsCalendarBackend backend(m_folder.path());

        const QList<CalendarEvent> events = backend.events(localTime(5, 0), localTime(10, 0));

        // New York is at UTC-5 here, so 12:00 is 18:00 in Berlin and 15:00 is 20:00 UTC. An event
        // without length is still listed, and an all-day event ends at the midnight after its last
        // day: the trip covers the 6th and 7th.
        const QStringList expected {
            line(localTime(5, 12), localTime(5, 13), "Berlin call"),
            line(localTime(5, 13), localTime(5, 13, 30), "Office call"),
            line(localTime(5, 15), localTime(5, 15, 45), "UTC call"),
            line(localTime(5, 17), localTime(5, 17), "Moment"),
            line(localTime(6, 0), localTime(8, 0), "Trip (all day)"),
            line(localTime(9, 0), localTime(10, 0), "One day (all day)"),
        };
        QCOMPARE(described(events), expected);

        // Taken from the unsorted list, so the backend itself must put the earliest event first.
        const CalendarEvent berlin = events.first();
        QCOMPARE(berlin.identifier, "berlin-call");
        QCOMPARE(berlin.location, "Room 4");
        QCOMPARE(berlin.notes, "Bring the figures");
        QCOMPARE(berlin.url, QUrl("https://example.com/call"));
        QCOMPARE(berlin.calendarTitle, "Travel");
        QCOMPARE(berlin.calendarColor, QColor("teal"));
    }

    void recurringEventsExpandInTheWindow()
    {
        copyFixture("recurring.ics");
        IcsCalendarBackend backend(m_folder.path());

        const QList<CalendarEvent> events = backend.events(localTime(3, 0), localTime(10, 0));

        // The rule's occurrences less the excluded one and the one stored on its own; a
        // counted rule in another zone; an extra date; a monthly stay begun before the window.
        const QStringList expected {
            line(localTime(1, 0), localTime(4, 0), "Retreat (all day)"),
            line(localTime(3, 7), localTime(3, 7, 30), "Walk"),
            line(localTime(4, 7), localTime(4, 7, 30), "Walk"),
            line(localTime(5, 7), localTime(5, 7, 30), "Walk"),
            line(localTime(5, 9), localTime(5, 10), "Review"),
            line(localTime(6, 8), localTime(6, 8, 30), "Late walk"),
            line(localTime(6, 12), localTime(6, 13), "Extra date"),
            line(localTime(8, 7), localTime(8, 7, 30), "Walk"),
            line(localTime(9, 7), localTime(9, 7, 30), "Walk"),
        };
        // Walk stays at 07:00 local on 8 and 9 March, although that is 11:00 UTC instead of 12:00
        // after the clock change: a rule has to be expanded in its zone's local time, not in steps
        // of 24 hours.
        QCOMPARE(described(events), expected);
    }

    void remindersWithTheirDueDates()
    {
        copyFixture("zones.ics");
        copyFixture("reminders.ics");
        IcsCalendarBackend backend(m_folder.path());

        const QList<CalendarReminder> reminders = QCoro::waitFor(backend.incompleteReminders());

        QHash<QString, CalendarReminder> byId;
        for (const CalendarReminder &reminder : reminders) {
            byId.insert(reminder.identifier, reminder);
        }
        // Five come from reminders.ics and one from zones.ics, so the backend merges the files of
        // its folder.
        QCOMPARE(byId.size(), 6);
        QVERIFY(!byId.contains("done"));
        QVERIFY(!byId.contains("completed-without-status"));

        const CalendarReminder berlin = byId.value("berlin-deadline");
        QCOMPARE(berlin.title, "Berlin deadline");
        QCOMPARE(berlin.notes, "Send the report");
        QCOMPARE(berlin.listTitle, "Travel");
        // 11:00 in New York is 17:00 in Berlin on that day.
        QCOMPARE(berlin.dueInstant(), localTime(6, 11));
        QVERIFY(!berlin.completed);

        const CalendarReminder overdue = byId.value("overdue");
        QCOMPARE(overdue.dueDate, QDate(2026, 2, 1));
        QCOMPARE(overdue.dueTime, QTime(8, 0));

        const CalendarReminder call = byId.value("call-home");
        QCOMPARE(call.dueDate, QDate(2026, 3, 5));
        // A due date without a time must stay distinguishable from one at midnight.
        QVERIFY(!call.dueTime);
        QVERIFY(!byId.value("undated-one").dueInstant());
    }

    void savingTheCompletedFlag()
    {
        copyFixture("reminders.ics");
        IcsCalendarBackend backend(m_folder.path());
        // Relies on the backend's order, which the next line confirms before anything is saved.
        CalendarReminder rent = QCoro::waitFor(backend.incompleteReminders()).at(1);
        QCOMPARE(rent.identifier, "pay-rent");

        rent.completed = true;
        QCOMPARE(QCoro::waitFor(failureOf(backend.saveReminder(rent))), QString());
        QStringList listed;
        for (const CalendarReminder &reminder : QCoro::waitFor(backend.incompleteReminders())) {
            listed.append(reminder.identifier);
        }
        // Compared unsorted: completing one reminder must leave the order of the others alone.
        QCOMPARE(listed, (QStringList { "undated-one", "undated-two", "call-home", "overdue" }));

        // Clearing the flag brings it back, due as before.
        rent.completed = false;
        // The reminder is no longer among the incomplete ones, so the save has to find it among
        // the completed too.
        QCOMPARE(QCoro::waitFor(failureOf(backend.saveReminder(rent))), QString());
        const QList<CalendarReminder> again = QCoro::waitFor(backend.incompleteReminders());
        QCOMPARE(again.size(), 5);
        // It returns to its old place in the list, at index 1.
        QCOMPARE(again.at(1).dueInstant(), localTime(6, 9));
    }

    void savingAnUnknownReminderFails()
    {
        copyFixture("reminders.ics");
        IcsCalendarBackend backend(m_folder.path());
        CalendarReminder stranger;
        stranger.identifier = "not-here";
        stranger.completed = true;

        QCOMPARE(QCoro::waitFor(failureOf(backend.saveReminder(stranger))),
                 "The reminder could not be saved: it is no longer in the calendar folder.");
    }

    void announcesChangedFiles()
    {
        copyFixture("week.ics");
        IcsCalendarBackend backend(m_folder.path());
        // Made before the copy, so that the announcement is caught; the wait below runs the event
        // loop that delivers it.
        QSignalSpy changed(&backend, &CalendarBackend::changed);

        copyFixture("reminders.ics");
        QVERIFY(changed.wait());

        // A file edited in place is noticed too.
        changed.clear();
        QFile file(m_folder.filePath("reminders.ics"));
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n");
        // Closing flushes the buffered newline to disk; until then there may be no change to
        // notice. The folder's file names stay the same here, only the content differs.
        file.close();
        QVERIFY(changed.wait());
    }

    void accessAnswersAsConfigured()
    {
        IcsCalendarBackend backend(m_folder.path());
        // The folder is empty here: full access is the starting state and does not depend on
        // files.
        QCOMPARE(backend.access(CalendarBackend::Kind::events), CalendarBackend::Access::fullAccess);

        backend.setAccess(CalendarBackend::Kind::events, CalendarBackend::Access::notDetermined);
        backend.setRequestAnswer(CalendarBackend::Kind::events, false);
        QVERIFY(!QCoro::waitFor(backend.requestAccess(CalendarBackend::Kind::events)));
        QCOMPARE(backend.access(CalendarBackend::Kind::events), CalendarBackend::Access::denied);
        // The other kind is asked separately.
        QCOMPARE(backend.access(CalendarBackend::Kind::reminders), CalendarBackend::Access::fullAccess);

        // Access is denied at this point, and a new request must still be able to change that.
        backend.setRequestAnswer(CalendarBackend::Kind::events, true);
        QVERIFY(QCoro::waitFor(backend.requestAccess(CalendarBackend::Kind::events)));
        QCOMPARE(backend.access(CalendarBackend::Kind::events), CalendarBackend::Access::fullAccess);

        // Reminders already have full access, yet the request must fail with this text: the
        // configured error goes before the current state.
        backend.setRequestError(CalendarBackend::Kind::reminders, QString("No prompt could be shown."));
        QCOMPARE(QCoro::waitFor(requestFailure(backend, CalendarBackend::Kind::reminders)),
                 "No prompt could be shown.");
    }
};

// Runs with a QCoreApplication, which gives the waits their event loop without needing a display.
QTEST_GUILESS_MAIN(IcsCalendarBackendTest)
#include "IcsCalendarBackendTest.moc"
