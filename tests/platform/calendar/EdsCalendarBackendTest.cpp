#include "platform/calendar/DesktopCalendar.h"

#include "model/DomainError.h"
#include "support/TestStore.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

// Runs with a session bus address that leads nowhere (set by the build): a desktop without the
// calendar service, which must read as denied access, never as a failure or a hang.
class EdsCalendarBackendTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutServiceAccessIsDenied()
    {
        DesktopCalendar backend;
        backend.setNeeded(true);
        QSignalSpy changed(&backend, &CalendarBackend::changed);
        // The registry is reached off the main thread; until it answers nothing is decided.
        QCOMPARE(backend.access(CalendarBackend::Kind::events), CalendarBackend::Access::notDetermined);

        QVERIFY(changed.wait());
        QCOMPARE(backend.access(CalendarBackend::Kind::events), CalendarBackend::Access::denied);
        QCOMPARE(backend.access(CalendarBackend::Kind::reminders), CalendarBackend::Access::denied);

        // Asking again tries the service again and reports a refusal, not an error.
        QVERIFY(!QCoro::waitFor(backend.requestAccess(CalendarBackend::Kind::reminders)));
        QVERIFY(
            backend.events(QDateTime::currentDateTime(), QDateTime::currentDateTime().addDays(7)).isEmpty());
        QVERIFY(QCoro::waitFor(backend.incompleteReminders()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(DomainError, backend.saveReminder(CalendarReminder {}));
    }

    void storeShowsTheAccessHints()
    {
        DesktopCalendar backend;
        TestStore t;
        t.environment.calendar = &backend;
        AppStore &store = t.create();
        // As when a calendar widget is shown.
        backend.setNeeded(true);
        QSignalSpy changed(&backend, &CalendarBackend::changed);
        QVERIFY(changed.wait());

        store.enableCalendar();
        store.enableReminders();
        // Refused access leaves the hints as they were, so nothing is published.
        QSignalSpy reminders(&store, &AppStore::remindersChanged);
        QVERIFY(!reminders.wait(500));

        QVERIFY(store.events().isEmpty());
        QCOMPARE(store.calendarMessage(), "Enable Calendar access to see your events.");
        QCOMPARE(store.reminderMessage(), "Enable Reminders access to see your reminders.");
        QVERIFY(!store.error());
    }

    void goingAwayWhileConnectingIsSafe()
    {
        // Destroyed before the worker's answer arrives: the answer is dropped.
        DesktopCalendar backend;
        backend.setNeeded(true);
        QCOMPARE(backend.access(CalendarBackend::Kind::events), CalendarBackend::Access::notDetermined);
    }
};

QTEST_GUILESS_MAIN(EdsCalendarBackendTest)
#include "EdsCalendarBackendTest.moc"
