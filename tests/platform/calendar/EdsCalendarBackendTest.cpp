#include "platform/calendar/DesktopCalendar.h"
#include "support/TaskFailure.h"
#include "support/TestStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

// Whether this process has a library whose file name starts with `name` mapped.
bool mapsLibrary(const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return false;
    }
    return maps.readAll().contains(QByteArray("/").append(name));
}

} // namespace

// Runs with a session bus address that leads nowhere, and on a private session bus that starts no
// service: a desktop without the calendar service, which must read as a service that could not
// be reached (never as access with nothing in it, a failure or a hang).
class EdsCalendarBackendTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First, before anything else here loads the calendar module: the store reaches the calendar
    // service only while a calendar or reminders widget is on the active profile.
    void startsWithTheFirstCalendarWidget()
    {
        DesktopCalendar backend;
        TestStore t;
        t.environment.calendar = &backend;
        AppStore &store = t.create();
        QVERIFY(!backend.isStarted());
        for (const char *library : { "libhalvorn_calendar", "libecal-", "libedataserver-" }) {
            QVERIFY2(!mapsLibrary(library), library);
        }

        for (const QString &kind :
             { QStringLiteral("calendarNextEvent"), QStringLiteral("remindersToday") }) {
            store.add(kind);
            QVERIFY2(backend.isStarted(), qPrintable(kind));
            store.add(kind);
            QList<QUuid> added;
            for (const DockWidget &widget : store.widgets()) {
                if (widget.kind == kind) {
                    added.append(widget.id);
                }
            }
            QCOMPARE(added.size(), 2);
            // Started until the last of them goes.
            store.remove(added.at(0));
            QVERIFY(backend.isStarted());
            store.remove(added.at(1));
            QVERIFY(!backend.isStarted());
        }
        for (const char *library : { "libhalvorn_calendar", "libecal-", "libedataserver-" }) {
            QVERIFY2(mapsLibrary(library), library);
        }
    }

    void withoutServiceItIsUnreachable()
    {
        DesktopCalendar backend;
        backend.setNeeded(true);
        QSignalSpy changed(&backend, &CalendarBackend::changed);
        // The registry is reached off the main thread; until it answers nothing is decided.
        QCOMPARE(backend.access(CalendarBackend::Kind::events), CalendarBackend::Access::notDetermined);

        QVERIFY(changed.wait());
        QCOMPARE(backend.access(CalendarBackend::Kind::events), CalendarBackend::Access::unreachable);
        QCOMPARE(backend.access(CalendarBackend::Kind::reminders), CalendarBackend::Access::unreachable);

        // Asking again tries the service again and reports no access, not an error.
        QVERIFY(!QCoro::waitFor(backend.requestAccess(CalendarBackend::Kind::reminders)));
        QVERIFY(
            backend.events(QDateTime::currentDateTime(), QDateTime::currentDateTime().addDays(7)).isEmpty());
        QVERIFY(QCoro::waitFor(backend.incompleteReminders()).isEmpty());
        QCOMPARE(QCoro::waitFor(failureOf(backend.saveReminder(CalendarReminder {}))),
                 "The desktop's calendar service is not available.");
    }

    // The sections say the service could not be reached, where they said "All caught up" and "No
    // upcoming events" over an empty answer.
    void storeSaysTheServiceCouldNotBeReached()
    {
        DesktopCalendar backend;
        TestStore t;
        t.environment.calendar = &backend;
        AppStore &store = t.create();
        // As the program starts it, following the calendar's changes.
        store.start();
        store.add(QStringLiteral("remindersToday"));
        QVERIFY(backend.isStarted());
        const QString calendar
            = "Evolution's calendars couldn't be reached. Open Evolution, then choose Enable Calendar.";
        const QString reminders
            = "Evolution's task lists couldn't be reached. Open Evolution, then choose Enable Reminders.";
        QTRY_COMPARE(store.calendarMessage(), calendar);
        QTRY_COMPARE(store.reminderMessage(), reminders);
        QVERIFY(!store.hasCalendarAccess(CalendarBackend::Kind::reminders));
        QVERIFY(store.events().isEmpty());
        QVERIFY(store.reminders().isEmpty());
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
