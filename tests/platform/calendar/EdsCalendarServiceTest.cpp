#include "model/common/BlockingPool.h"
#include "platform/calendar/DesktopCalendar.h"
#include "store/CalendarFeed.h"
#include "support/EventExpansions.h"
#include "support/StoppedServices.h"
#include "support/TaskFailure.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <dlfcn.h>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {

QString utc(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

void writeFile(const QString &path, const QString &text)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

const QString noAnswer = QStringLiteral("The calendar service did not answer. Try again in a moment.");

// The service's client library keeps one source registry per process for as long as anything
// holds it, and hands it to every new connection: a backend made while an earlier one's calls
// still hold theirs finds the registry answered already. Waits until no registry is left. The
// library is the one the calendar module loaded; the test program does not link it.
void waitForNoRegistry()
{
    void *library = ::dlopen("libedataserver-1.2.so.27", RTLD_NOW | RTLD_NOLOAD);
    QVERIFY2(library, "the calendar module has not loaded the service's library");
    const auto closeLibrary = qScopeGuard([library] { ::dlclose(library); });
    using NewRegistry = void *(*)(void *cancellable, void **error);
    using WeakPointer = void (*)(void *object, void **location);
    using Unref = void (*)(void *object);
    const auto newRegistry = reinterpret_cast<NewRegistry>(::dlsym(library, "e_source_registry_new_sync"));
    const auto weakPointer = reinterpret_cast<WeakPointer>(::dlsym(library, "g_object_add_weak_pointer"));
    const auto unref = reinterpret_cast<Unref>(::dlsym(library, "g_object_unref"));
    QVERIFY(newRegistry && weakPointer && unref);
    // The one alive, or a new one from the running service.
    void *alive = newRegistry(nullptr, nullptr);
    QVERIFY(alive);
    weakPointer(alive, &alive);
    unref(alive);
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 60000);
}

} // namespace

// The real evolution-data-server, started on demand by the private session bus the test runs
// on, with its files in a temporary home: the local calendar holds two events (one repeating)
// and its task list two tasks.
class EdsCalendarServiceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QDateTime m_start;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_start = QDateTime(QDate::currentDate(), QTime(0, 0));
        const QDateTime dentist = m_start.addDays(1).addSecs(10 * 3600);
        const QDateTime standup = m_start.addDays(2).addSecs(9 * 3600);
        const QString data = m_home.filePath("data");
        writeFile(
            data + "/evolution/calendar/system/calendar.ics",
            QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Test//EN\r\n"
                           "BEGIN:VEVENT\r\nUID:dentist@test\r\nDTSTAMP:%1\r\nDTSTART:%1\r\nDTEND:%2\r\n"
                           "SUMMARY:Dentist\r\nLOCATION:Main Street 4\r\n"
                           "URL:https://meet.example.com/dentist\r\nEND:VEVENT\r\n"
                           "BEGIN:VEVENT\r\nUID:standup@test\r\nDTSTAMP:%3\r\nDTSTART:%3\r\nDTEND:%4\r\n"
                           "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Standup\r\nEND:VEVENT\r\n"
                           "BEGIN:VEVENT\r\nUID:lunch@test\r\nDTSTAMP:%1\r\nDTSTART:%5T120000\r\n"
                           "DTEND:%5T130000\r\nSUMMARY:Lunch\r\nEND:VEVENT\r\n"
                           "END:VCALENDAR\r\n")
                .arg(utc(dentist), utc(dentist.addSecs(3600)), utc(standup), utc(standup.addSecs(900)),
                     lunchDay().toString(QStringLiteral("yyyyMMdd"))));
        writeFile(data + "/evolution/tasks/system/tasks.ics",
                  QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Test//EN\r\n"
                                 "BEGIN:VTODO\r\nUID:taxes@test\r\nDTSTAMP:%1\r\nSUMMARY:File taxes\r\n"
                                 "DUE;VALUE=DATE:%2\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
                                 "BEGIN:VTODO\r\nUID:bank@test\r\nDTSTAMP:%1\r\nSUMMARY:Call the bank\r\n"
                                 "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
                                 "END:VCALENDAR\r\n")
                      .arg(utc(m_start), m_start.date().addDays(3).toString(QStringLiteral("yyyyMMdd"))));

        // The services the bus starts on demand get the temporary home.
        QVERIFY(!temporaryHomeEnvironment(m_home.path()).isEmpty());
    }

    void readsExpandsAndSaves()
    {
        DesktopCalendar backend;
        backend.setNeeded(true);
        QSignalSpy changed(&backend, &CalendarBackend::changed);
        QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::events),
                                  CalendarBackend::Access::fullAccess, 60000);

        // The first answer is what was read before (nothing); the read that it starts announces its own.
        QTRY_VERIFY_WITH_TIMEOUT(!backend.events(m_start, m_start.addDays(30)).isEmpty(), 60000);
        QList<CalendarEvent> events = backend.events(m_start, m_start.addDays(30));
        std::sort(events.begin(), events.end(),
                  [](const CalendarEvent &a, const CalendarEvent &b) { return a.startDate < b.startDate; });
        QStringList seen;
        for (const CalendarEvent &event : std::as_const(events)) {
            seen.append(event.title + ' ' + event.startDate.toString(Qt::ISODate));
        }
        const QDateTime standup = m_start.addDays(2).addSecs(9 * 3600);
        QCOMPARE(seen,
                 QStringList({ "Dentist " + m_start.addDays(1).addSecs(10 * 3600).toString(Qt::ISODate),
                               "Standup " + standup.toString(Qt::ISODate),
                               "Standup " + standup.addDays(7).toString(Qt::ISODate),
                               "Standup " + standup.addDays(14).toString(Qt::ISODate) }));
        const CalendarEvent &dentist = events.first();
        QCOMPARE(dentist.endDate, dentist.startDate.addSecs(3600));
        QCOMPARE(dentist.location, "Main Street 4");
        QCOMPARE(dentist.url, std::optional(QUrl("https://meet.example.com/dentist")));
        QVERIFY(!dentist.calendarTitle.isEmpty());
        QCOMPARE(events.last().endDate, events.last().startDate.addSecs(900));

        CalendarReminder taxes = reminder(backend, "File taxes");
        QCOMPARE(taxes.title, "File taxes");
        QCOMPARE(taxes.dueDate, std::optional(m_start.date().addDays(3)));
        QCOMPARE(taxes.dueTime, std::nullopt);

        changed.clear();
        taxes.completed = true;
        QCOMPARE(QCoro::waitFor(failureOf(backend.saveReminder(taxes))), QString());
        const QList<CalendarReminder> left = QCoro::waitFor(backend.incompleteReminders());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().title, "Call the bank");
        // The service tells of its own change.
        QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 20000);

        // A task removed meanwhile (its list's part of the identifier kept, the task's own part
        // after the line break changed) is told in words, not in the service's own.
        CalendarReminder gone = left.first();
        gone.identifier = gone.identifier.section('\n', 0, 0) + "\nremoved-meanwhile";
        gone.completed = true;
        QCOMPARE(QCoro::waitFor(failureOf(backend.saveReminder(gone))),
                 "The reminder is no longer in its list.");
    }

    // An event in floating time (no zone of its own) is at the local clock's time, also after
    // the computer's time zone changed while the program runs.
    void aFloatingEventFollowsTheTimeZone()
    {
        const QByteArray zone = qgetenv("TZ");
        const auto restore = qScopeGuard([zone] {
            zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
            tzset();
        });
        DesktopCalendar backend;
        backend.setNeeded(true);
        QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::events),
                                  CalendarBackend::Access::fullAccess, 60000);
        for (const char *local : { "Asia/Tokyo", "America/Los_Angeles" }) {
            qputenv("TZ", local);
            tzset();
            const QDateTime from(lunchDay().addDays(-3), QTime(0, 0));
            const QDateTime noon(lunchDay(), QTime(12, 0));
            // Each call starts a read; the answer is the last read's.
            QTRY_VERIFY2_WITH_TIMEOUT(
                [&] {
                    const QList<CalendarEvent> events = backend.events(from, from.addDays(6));
                    return events.size() == 1 && events.first().startDate == noon;
                }(),
                local, 60000);
        }
    }

    // A calendar service that stops answering never holds up the caller: events are answered
    // from the last read while the next one waits for the service.
    void aStoppedServiceDoesNotHoldUpTheEvents()
    {
        DesktopCalendar backend;
        backend.setNeeded(true);
        QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::events),
                                  CalendarBackend::Access::fullAccess, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(backend.events(m_start, m_start.addDays(30)).size(), 4, 60000);

        const StoppedServices stopped;
        QVERIFY(!stopped.isEmpty());
        QElapsedTimer asking;
        asking.start();
        // Another window: a read of it starts, and the answer is the last read's events within it.
        const QList<CalendarEvent> events = backend.events(m_start, m_start.addDays(10));
        QVERIFY2(asking.elapsed() < 5000, "the events waited for the stopped service");
        QCOMPARE(events.size(), 3);
    }

    // The occurrences of events are worked out away from the main thread: the service's library
    // works them out where it is asked, and a hundred events repeating hourly cost it seconds.
    void expandsEventsOffTheMainThread()
    {
        DesktopCalendar backend;
        backend.setNeeded(true);
        QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::events),
                                  CalendarBackend::Access::fullAccess, 60000);
        const qint64 before = EventExpansions::everywhere();
        const qint64 beforeOnMain = EventExpansions::onMainThread();
        QTRY_COMPARE_WITH_TIMEOUT(backend.events(m_start, m_start.addDays(30)).size(), 4, 60000);
        QVERIFY(EventExpansions::everywhere() > before);
        const qint64 onMainThread = EventExpansions::onMainThread() - beforeOnMain;
        QVERIFY2(onMainThread == 0,
                 qPrintable(QStringLiteral("%1 expansions on the main thread").arg(onMainThread)));
    }

    // A week from now moves with the clock: a window that ends there is read again when its last
    // day changes, not every minute, each read expanding every repeating event again.
    void aWindowMovingWithTheClockIsReadOnceADay()
    {
        DesktopCalendar backend;
        backend.setNeeded(true);
        QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::events),
                                  CalendarBackend::Access::fullAccess, 60000);
        const QDateTime morning = m_start.addSecs(9 * 3600);
        // A read asks each calendar once.
        const qint64 first = EventExpansions::reads();
        QTRY_COMPARE_WITH_TIMEOUT(backend.events(m_start, morning.addDays(7)).size(), 2, 60000);
        const qint64 calendars = EventExpansions::reads() - first;
        QVERIFY(calendars > 0);
        const qint64 before = EventExpansions::reads();
        backend.events(m_start, morning.addDays(7).addSecs(60));
        backend.events(m_start, morning.addDays(7).addSecs(120));
        // Days more, which are read.
        QTRY_COMPARE_WITH_TIMEOUT(backend.events(m_start, m_start.addDays(10)).size(), 3, 60000);
        QCOMPARE(EventExpansions::reads() - before, calendars);
    }

    // Going away while a read of the events waits for a stopped service ends the read: the
    // thread it runs on, which quitting waits for, ends with the backend.
    void goingAwayWhileReadingEventsEndsTheRead()
    {
        auto backend = std::make_unique<DesktopCalendar>();
        backend->setNeeded(true);
        QTRY_COMPARE_WITH_TIMEOUT(backend->access(CalendarBackend::Kind::events),
                                  CalendarBackend::Access::fullAccess, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(backend->events(m_start, m_start.addDays(30)).size(), 4, 60000);

        const StoppedServices stopped;
        QVERIFY(!stopped.isEmpty());
        // Another window: a read of it starts and waits for the service.
        backend->events(m_start, m_start.addDays(10));
        QTest::qWait(500);
        backend.reset();
        QVERIFY2(BlockingPool::finish(5s), "a read of the events outlived the backend");
    }

    // Nor does it hold up a save: the save gives up after its bound, and the reminder is left
    // as it was, with the failure told.
    void aStoppedServiceDoesNotHoldUpASave()
    {
        DesktopCalendar backend;
        backend.setNeeded(true);
        CalendarFeed feed(&backend);
        QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::reminders),
                                  CalendarBackend::Access::fullAccess, 60000);
        QSignalSpy listed(&feed, &CalendarFeed::remindersChanged);
        feed.loadReminders();
        QVERIFY(listed.wait(60000));
        const QList<CalendarReminder> before = feed.reminders();
        QCOMPARE(before.size(), 1);

        const StoppedServices stopped;
        QSignalSpy failed(&feed, &CalendarFeed::failed);
        QElapsedTimer asking;
        asking.start();
        feed.completeReminder(before.first());
        QVERIFY2(asking.elapsed() < 5000, "the save waited for the stopped service");
        QVERIFY(failed.isEmpty());

        QVERIFY(failed.wait(60000));
        QCOMPARE(failed.first().first().toString(), noAnswer);
        QCOMPARE(feed.reminders(), before);
    }

    // Quitting while a save waits for a stopped service neither hangs nor crashes: the save
    // ends with the backend, as unanswered, and finds no feed to tell.
    void goingAwayWhileSavingEndsTheSave()
    {
        auto backend = std::make_unique<DesktopCalendar>();
        backend->setNeeded(true);
        auto feed = std::make_unique<CalendarFeed>(backend.get());
        QTRY_COMPARE_WITH_TIMEOUT(backend->access(CalendarBackend::Kind::reminders),
                                  CalendarBackend::Access::fullAccess, 60000);
        CalendarReminder bank = reminder(*backend, "Call the bank");
        bank.completed = true;

        const StoppedServices stopped;
        feed->completeReminder(bank);
        QCoro::Task<QString> saving = failureOf(backend->saveReminder(bank));
        QElapsedTimer closing;
        closing.start();
        feed.reset();
        backend.reset();
        QVERIFY2(closing.elapsed() < 5000, "closing waited for the stopped service");
        QCOMPARE(QCoro::waitFor(saving), noAnswer);
        QVERIFY2(closing.elapsed() < 9000,
                 "the save waited out its bound instead of ending with the backend");
    }

    // A service that does not answer is said to be unreachable once the wait is over, not left
    // undecided; its answer, once it comes, still gives access.
    void aSilentServiceIsUnreachableUntilItAnswers()
    {
        {
            DesktopCalendar running;
            running.setNeeded(true);
            QTRY_COMPARE_WITH_TIMEOUT(running.access(CalendarBackend::Kind::events),
                                      CalendarBackend::Access::fullAccess, 60000);
            // A read of its own, still holding the registry when it goes.
            running.events(m_start, m_start.addDays(30));
        }
        waitForNoRegistry();
        auto stopped = std::make_unique<StoppedServices>();
        QVERIFY(!stopped->isEmpty());
        DesktopCalendar backend;
        backend.setNeeded(true);
        CalendarFeed feed(&backend);
        QSignalSpy changed(&backend, &CalendarBackend::changed);
        QVERIFY(changed.wait(60000));
        QCOMPARE(backend.access(CalendarBackend::Kind::reminders), CalendarBackend::Access::unreachable);
        feed.loadReminders();
        QCOMPARE(feed.reminderMessage(),
                 "Evolution's task lists couldn't be reached. Open Evolution, then choose Enable Reminders.");

        stopped.reset();
        QTRY_COMPARE_WITH_TIMEOUT(backend.access(CalendarBackend::Kind::reminders),
                                  CalendarBackend::Access::fullAccess, 60000);
    }

    // A backend that goes while the service is stopped, connecting, leaves nothing behind that
    // fails the next backend once the service answers again.
    void goingAwayWhileConnectingLeavesTheNextBackendWorking()
    {
        waitForNoRegistry();
        {
            const StoppedServices stopped;
            QVERIFY(!stopped.isEmpty());
            DesktopCalendar backend;
            backend.setNeeded(true);
            // Time for the question to reach the stopped service.
            QTest::qWait(1000);
        }
        DesktopCalendar next;
        next.setNeeded(true);
        QTRY_COMPARE_WITH_TIMEOUT(next.access(CalendarBackend::Kind::events),
                                  CalendarBackend::Access::fullAccess, 60000);
    }

private:
    // The incomplete reminder of that title.
    // Well after the other events, so that they are read without it.
    QDate lunchDay() const { return m_start.date().addDays(40); }

    static CalendarReminder reminder(CalendarBackend &backend, const QString &title)
    {
        for (const CalendarReminder &listed : QCoro::waitFor(backend.incompleteReminders())) {
            if (listed.title == title) {
                return listed;
            }
        }
        return {};
    }
};

QTEST_GUILESS_MAIN(EdsCalendarServiceTest)
#include "EdsCalendarServiceTest.moc"
