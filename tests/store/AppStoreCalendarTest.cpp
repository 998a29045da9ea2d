#include "model/common/BackgroundPool.h"
#include "store/CalendarFeed.h"
#include "support/IcsCalendarBackend.h"
#include "support/LocalTimeCalls.h"
#include "support/TakenSharedPool.h"
#include "support/TestStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

// Runs in America/New_York (set by the build), so local midnight and calendar-day arithmetic
// differ from UTC and the week of 5 March 2026 crosses the change to daylight-saving time.
namespace {

const QString calendarHint = "Enable Calendar access to see your events.";
const QString reminderHint = "Enable Reminders access to see your reminders.";

QDateTime localTime(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

// A store reading a folder of calendar files copied from the fixtures, with now frozen.
struct CalendarSetup
{
    QTemporaryDir folder;
    IcsCalendarBackend backend { folder.path() };
    TestStore t;
    AppStore *store = nullptr;

    explicit CalendarSetup(const QStringList &fixtures, const QDateTime &now = localTime(5, 9, 59))
    {
        for (const QString &name : fixtures) {
            QFile::copy(QFINDTESTDATA("fixtures/calendar/" + name), folder.filePath(name));
        }
        t.environment.calendar = &backend;
        store = &t.create();
        // Frozen as the clock gives instants, in UTC: the store must work in local time itself.
        store->setFrozenDate(now.toUTC());
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    void fetchReminders()
    {
        QSignalSpy published(store, &AppStore::remindersChanged);
        store->loadReminders();
        QVERIFY(published.wait());
    }
};

QStringList calendarTitles(const QList<CalendarEvent> &events)
{
    QStringList result;
    for (const CalendarEvent &event : events) {
        result.append(event.title);
    }
    return result;
}

QStringList calendarTitles(const QList<CalendarReminder> &reminders)
{
    QStringList result;
    for (const CalendarReminder &reminder : reminders) {
        result.append(reminder.title);
    }
    return result;
}

// A calendar with full access whose reminders are a list handed over at once, in the order given.
class ListedReminders : public CalendarBackend
{
public:
    explicit ListedReminders(QList<CalendarReminder> reminders)
        : m_reminders(std::move(reminders))
    {
    }

    Access access(Kind) const override { return Access::fullAccess; }
    QCoro::Task<bool> requestAccess(Kind) override { co_return true; }
    QList<CalendarEvent> events(const QDateTime &, const QDateTime &) override { return {}; }
    QCoro::Task<QList<CalendarReminder>> incompleteReminders() override { co_return m_reminders; }
    QCoro::Task<> saveReminder(CalendarReminder) override { co_return; }

private:
    QList<CalendarReminder> m_reminders;
};

CalendarReminder listedReminder(const QString &title, std::optional<QDate> day = std::nullopt,
                                std::optional<QTime> time = std::nullopt)
{
    CalendarReminder reminder;
    reminder.identifier = title;
    reminder.title = title;
    reminder.dueDate = day;
    reminder.dueTime = time;
    return reminder;
}

} // namespace

class AppStoreCalendarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheComingWeek_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("expected");

        // In progress and multi-day events stay; an all-day event sorts at midnight; events
        // starting together keep the file's order; the week ends at the same clock time seven
        // days on, although the clocks go forward in between.
        const QStringList week { "Conference", "Holiday",    "Standup",     "Lunch",
                                 "Zeta sync",  "Alpha sync", "In six days", "Just inside the week" };
        QTest::newRow("a minute before the standup ends") << localTime(5, 9, 59) << week;
        QStringList afterStandup = week;
        afterStandup.removeOne("Standup");
        QTest::newRow("the instant the standup ends") << localTime(5, 10, 0) << afterStandup;
        QTest::newRow("the next evening") << localTime(6, 18, 0)
                                          << QStringList { "In six days", "Just inside the week",
                                                           "Past the clock time", "Eight days later" };
    }

    void listsTheComingWeek()
    {
        QFETCH(QDateTime, now);
        QFETCH(QStringList, expected);
        CalendarSetup setup({ "week.ics" }, now);
        QSignalSpy published(setup.store, &AppStore::eventsChanged);

        setup.store->loadCalendar();

        QCOMPARE(calendarTitles(setup.store->events()), expected);
        QCOMPARE(setup.store->calendarMessage(), "No upcoming events");
        QCOMPARE(published.count(), 1);
    }

    void eventsCarryTheirCalendar()
    {
        CalendarSetup setup({ "week.ics" });
        setup.store->loadCalendar();

        const CalendarEvent holiday = setup.store->events().at(1);
        QCOMPARE(holiday.title, "Holiday");
        QVERIFY(holiday.isAllDay);
        QCOMPARE(holiday.startDate, localTime(5, 0, 0));
        QCOMPARE(holiday.endDate, localTime(6, 0, 0));
        QCOMPARE(holiday.calendarTitle, "Work");
    }

    void anEmptyWeekStillCountsAsRead()
    {
        CalendarSetup setup({ "reminders.ics" });
        setup.store->loadCalendar();

        QVERIFY(setup.store->events().isEmpty());
        QCOMPARE(setup.store->calendarMessage(), "No upcoming events");
    }

    void withoutAccessListsNothing_data()
    {
        QTest::addColumn<CalendarBackend::Access>("access");
        QTest::newRow("not asked yet") << CalendarBackend::Access::notDetermined;
        QTest::newRow("denied") << CalendarBackend::Access::denied;
    }

    void withoutAccessListsNothing()
    {
        QFETCH(CalendarBackend::Access, access);
        CalendarSetup setup({ "week.ics", "reminders.ics" });
        QCOMPARE(setup.store->calendarMessage(), calendarHint);
        QCOMPARE(setup.store->reminderMessage(), reminderHint);
        setup.store->loadCalendar();
        setup.fetchReminders();
        QVERIFY(!setup.store->events().isEmpty());
        QVERIFY(!setup.store->reminders().isEmpty());

        // Access withdrawn: the next loads empty the lists at once and show the hints.
        setup.backend.setAccess(CalendarBackend::Kind::events, access);
        setup.backend.setAccess(CalendarBackend::Kind::reminders, access);
        QSignalSpy reminders(setup.store, &AppStore::remindersChanged);
        setup.store->loadCalendar();
        setup.store->loadReminders();

        QVERIFY(setup.store->events().isEmpty());
        QCOMPARE(setup.store->calendarMessage(), calendarHint);
        QVERIFY(setup.store->reminders().isEmpty());
        QCOMPARE(setup.store->reminderMessage(), reminderHint);
        QCOMPARE(reminders.count(), 1);
        QVERIFY(!setup.store->error());
    }

    void withoutCalendarServiceListsNothing()
    {
        TestStore t;
        AppStore &store = t.create();
        QSignalSpy reminders(&store, &AppStore::remindersChanged);

        store.loadCalendar();
        store.loadReminders();
        store.completeReminder(CalendarReminder {});

        QCOMPARE(store.calendarMessage(), calendarHint);
        QCOMPARE(store.reminderMessage(), reminderHint);
        // The hints were shown from the start: nothing changed, so nothing is announced.
        QCOMPARE(reminders.count(), 0);
        QVERIFY(!store.error());
    }

    // The store reloads every minute; views hear of it only when what they show changed.
    void reloadAnnouncesOnlyChanges_data()
    {
        QTest::addColumn<bool>("events");
        QTest::addColumn<bool>("edited");
        QTest::newRow("events unchanged") << true << false;
        QTest::newRow("events edited") << true << true;
        QTest::newRow("reminders unchanged") << false << false;
        QTest::newRow("reminders edited") << false << true;
    }

    void reloadAnnouncesOnlyChanges()
    {
        QFETCH(bool, events);
        QFETCH(bool, edited);
        CalendarSetup setup({ "week.ics", "reminders.ics" });
        setup.store->loadCalendar();
        setup.fetchReminders();
        QVERIFY(!setup.store->events().isEmpty());
        QVERIFY(!setup.store->reminders().isEmpty());

        const QString file = setup.path(events ? "week.ics" : "reminders.ics");
        if (edited) {
            QFile calendar(file);
            QVERIFY(calendar.open(QIODevice::ReadOnly));
            const QByteArray text = calendar.readAll();
            calendar.close();
            QVERIFY(calendar.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // One title changes; everything else stays as it was.
            const QByteArray renamed = QByteArray(text).replace(
                events ? "SUMMARY:Holiday" : "SUMMARY:Pay rent", "SUMMARY:Renamed");
            QVERIFY(renamed != text);
            calendar.write(renamed);
        }
        QSignalSpy published(setup.store, events ? &AppStore::eventsChanged : &AppStore::remindersChanged);
        QSignalSpy other(setup.store, events ? &AppStore::remindersChanged : &AppStore::eventsChanged);

        if (events) {
            setup.store->loadCalendar();
        } else {
            setup.store->loadReminders();
            // The fetch answers from another thread: wait for it, or long enough for it to come.
            published.wait(edited ? 5000 : 500);
        }

        QCOMPARE(published.count(), edited ? 1 : 0);
        QCOMPARE(other.count(), 0);
        const QStringList shown
            = events ? calendarTitles(setup.store->events()) : calendarTitles(setup.store->reminders());
        QCOMPARE(shown.contains("Renamed"), edited);
    }

    void remindersByDueDate()
    {
        CalendarSetup setup({ "reminders.ics" });
        QSignalSpy published(setup.store, &AppStore::remindersChanged);

        setup.store->loadReminders();
        // The fetch completes later; meanwhile the published values stay.
        QVERIFY(setup.store->reminders().isEmpty());
        QCOMPARE(setup.store->reminderMessage(), reminderHint);
        QVERIFY(published.wait());

        // Completed ones are left out; undated ones come last, in the order they were fetched.
        QCOMPARE(calendarTitles(setup.store->reminders()),
                 (QStringList { "Overdue", "Call home", "Pay rent", "Undated one", "Undated two" }));
        QCOMPARE(setup.store->reminderMessage(), "No incomplete reminders");
        QCOMPARE(setup.store->reminders().at(2).listTitle, "Errands");
    }

    // Thousands of open tasks are sorted on a worker of the program's own, never on Qt's shared
    // pool, which every paint waits for: the main thread goes on meanwhile, and what it publishes
    // is in due order, equal instants in the order fetched.
    void remindersAreSortedOnAWorker()
    {
        ListedReminders backend({ listedReminder("Later", QDate(2026, 3, 12)), listedReminder("Undated"),
                                  listedReminder("Noon A", QDate(2026, 3, 10), QTime(12, 0)),
                                  listedReminder("Day start", QDate(2026, 3, 10)),
                                  listedReminder("Noon B", QDate(2026, 3, 10), QTime(12, 0)),
                                  listedReminder("Sooner", QDate(2026, 3, 9), QTime(18, 0)) });
        TestStore t;
        t.environment.calendar = &backend;
        AppStore &store = t.create();
        QSignalSpy published(&store, &AppStore::remindersChanged);
        {
            const TakenSharedPool shared;
            {
                const TakenSharedPool background(BackgroundPool::pool());
                store.loadReminders();
                QVERIFY(!published.wait(200));
                QVERIFY(store.reminders().isEmpty());
            }
            QVERIFY(!published.isEmpty() || published.wait());
        }
        QCOMPARE(calendarTitles(store.reminders()),
                 (QStringList { "Sooner", "Day start", "Noon A", "Noon B", "Later", "Undated" }));
    }

    // Today's reminders among thousands are the ones sorted before the end of today, found
    // without working out each one's due instant on the main thread again.
    void todaysChoiceOfThousandsNeedsNoInstantsAgain()
    {
        QList<CalendarReminder> listed { listedReminder("Undated") };
        for (int i = 0; i < 2000; ++i) {
            listed.append(listedReminder(QString::number(i), QDate(2026, 3, 1 + i % 20),
                                         i / 20 % 2 ? std::optional(QTime(23, 59)) : std::nullopt));
        }
        ListedReminders backend(listed);
        TestStore t;
        t.environment.calendar = &backend;
        AppStore &store = t.create();
        store.setFrozenDate(localTime(5, 9, 59).toUTC());
        QSignalSpy published(&store, &AppStore::remindersChanged);
        store.loadReminders();
        QVERIFY(published.wait());
        const DockWidget today { QUuid::createUuid(), "remindersToday", {}, {} };

        const qint64 before = LocalTimeCalls::onMainThread();
        const QList<CalendarReminder> shown = store.visibleReminders(today);
        const qint64 onMainThread = LocalTimeCalls::onMainThread() - before;
        QVERIFY2(onMainThread < 10,
                 qPrintable(QString("%1 local times on the main thread").arg(onMainThread)));
        // Due on the 1st to the 5th of March, the last ones at 23:59 on the 5th.
        QCOMPARE(shown.size(), 500);
        QCOMPARE(shown.last().dueDate, std::optional(QDate(2026, 3, 5)));
        QCOMPARE(shown.last().dueTime, std::optional(QTime(23, 59)));
    }

    // Each kind's choice is kept between draws: it must still follow every change of the lists,
    // of the day, and of the events under way.
    void choicesFollowTheListsAndTheDay()
    {
        CalendarSetup setup({ "week.ics", "reminders.ics" });
        AppStore &store = *setup.store;
        store.loadCalendar();
        setup.fetchReminders();
        const DockWidget agenda { QUuid::createUuid(), "calendarDayAgenda", {}, {} };
        const DockWidget meeting { QUuid::createUuid(), "calendarMeeting", {}, {} };
        const DockWidget today { QUuid::createUuid(), "remindersToday", {}, {} };

        const QStringList thursday { "Conference", "Holiday", "Standup", "Lunch", "Zeta sync", "Alpha sync" };
        QCOMPARE(calendarTitles(store.visibleEvents(agenda)), thursday);
        QCOMPARE(calendarTitles(store.visibleEvents(agenda)), thursday);
        QVERIFY(calendarTitles(store.visibleEvents(meeting)).isEmpty());
        QCOMPARE(calendarTitles(store.visibleReminders(today)), (QStringList { "Overdue", "Call home" }));

        // The next day, the lists not yet read again: the conference is still under way until
        // noon, and the rent is due today.
        store.setFrozenDate(localTime(6, 11, 59).toUTC());
        QCOMPARE(calendarTitles(store.visibleEvents(agenda)), QStringList { "Conference" });
        QCOMPARE(calendarTitles(store.visibleReminders(today)),
                 (QStringList { "Overdue", "Call home", "Pay rent" }));
        store.setFrozenDate(localTime(6, 12, 0).toUTC());
        QVERIFY(calendarTitles(store.visibleEvents(agenda)).isEmpty());
        // Back to the first day, as a clock set back goes.
        store.setFrozenDate(localTime(5, 9, 59).toUTC());
        QCOMPARE(calendarTitles(store.visibleEvents(agenda)), thursday);
        QCOMPARE(calendarTitles(store.visibleReminders(today)), (QStringList { "Overdue", "Call home" }));

        // Lunch gains a meeting link and the standup a new name; a reminder is completed.
        QFile file(setup.path("week.ics"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        text.replace("SUMMARY:Lunch\n", "SUMMARY:Lunch\nLOCATION:https://example.zoom.us/j/123\n");
        text.replace("SUMMARY:Standup", "SUMMARY:Daily");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        store.loadCalendar();
        QCOMPARE(calendarTitles(store.visibleEvents(meeting)), QStringList { "Lunch" });
        QCOMPARE(calendarTitles(store.visibleEvents(agenda)),
                 (QStringList { "Conference", "Holiday", "Daily", "Lunch", "Zeta sync", "Alpha sync" }));

        QSignalSpy saved(&store, &AppStore::remindersChanged);
        store.completeReminder(store.reminders().at(1));
        QVERIFY(saved.wait());
        QVERIFY(store.visibleReminders(today).at(1).completed);
        QTRY_COMPARE(calendarTitles(store.visibleReminders(today)), QStringList { "Overdue" });
    }

    void accessWithdrawnDuringFetchPublishesNothing()
    {
        CalendarSetup setup({ "reminders.ics" });
        setup.fetchReminders();
        QCOMPARE(setup.store->reminders().size(), 5);

        QSignalSpy published(setup.store, &AppStore::remindersChanged);
        setup.store->loadReminders();
        setup.backend.setAccess(CalendarBackend::Kind::reminders, CalendarBackend::Access::denied);
        QVERIFY(published.wait());

        QVERIFY(setup.store->reminders().isEmpty());
        // Only the list is emptied: the message is left as the last read set it.
        QCOMPARE(setup.store->reminderMessage(), "No incomplete reminders");
    }

    void completingWritesBackAndReloads()
    {
        CalendarSetup setup({ "reminders.ics" });
        setup.fetchReminders();
        const CalendarReminder rent = setup.store->reminders().at(2);
        QCOMPARE(rent.title, "Pay rent");

        QSignalSpy published(setup.store, &AppStore::remindersChanged);
        setup.store->completeReminder(rent);
        // Saved without holding up the caller, then shown done; the reload then drops it.
        QVERIFY(!setup.store->reminders().at(2).completed);
        QVERIFY(published.wait());
        QVERIFY(setup.store->reminders().at(2).completed);
        QTRY_COMPARE(calendarTitles(setup.store->reminders()),
                     (QStringList { "Overdue", "Call home", "Undated one", "Undated two" }));
        QVERIFY(!setup.store->error());

        QFile file(setup.path("reminders.ics"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        const qsizetype start = written.indexOf("UID:pay-rent");
        const QString task = written.mid(start, written.indexOf("END:VTODO", start) - start);
        QVERIFY2(task.contains("STATUS:COMPLETED"), qPrintable(task));
        QVERIFY2(task.contains("COMPLETED:"), qPrintable(task));
        // The rest of the list is untouched.
        QVERIFY(written.contains("UID:undated-two"));
        QCOMPARE(written.count("STATUS:COMPLETED"), 2);
    }

    void failedSaveKeepsTheReminder()
    {
        CalendarSetup setup({ "reminders.ics" });
        setup.fetchReminders();
        const QList<CalendarReminder> before = setup.store->reminders();
        setup.backend.setSaveError("The reminder could not be saved: the disk is full.");

        QSignalSpy published(setup.store, &AppStore::remindersChanged);
        QSignalSpy failed(setup.store, &AppStore::errorChanged);
        setup.store->completeReminder(before.first());

        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(*setup.store->error(), "The reminder could not be saved: the disk is full.");
        QCOMPARE(setup.store->reminders(), before);
        QVERIFY(std::none_of(before.begin(), before.end(),
                             [](const CalendarReminder &reminder) { return reminder.completed; }));
        QCOMPARE(published.count(), 0);
    }

    void accessRequest_data()
    {
        QTest::addColumn<CalendarBackend::Kind>("kind");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("message");

        QTest::newRow("calendar granted") << CalendarBackend::Kind::events << true << "No upcoming events";
        QTest::newRow("calendar refused") << CalendarBackend::Kind::events << false << calendarHint;
        QTest::newRow("reminders granted")
            << CalendarBackend::Kind::reminders << true << "No incomplete reminders";
        QTest::newRow("reminders refused") << CalendarBackend::Kind::reminders << false << reminderHint;
    }

    void accessRequest()
    {
        QFETCH(CalendarBackend::Kind, kind);
        QFETCH(bool, granted);
        QFETCH(QString, message);
        const bool events = kind == CalendarBackend::Kind::events;
        CalendarSetup setup({ "week.ics", "reminders.ics" });
        setup.backend.setAccess(kind, CalendarBackend::Access::notDetermined);
        setup.backend.setRequestAnswer(kind, granted);
        QSignalSpy published(setup.store, events ? &AppStore::eventsChanged : &AppStore::remindersChanged);
        QSignalSpy answered(&setup.store->calendarFeed(), &CalendarFeed::accessAnswered);

        events ? setup.store->enableCalendar() : setup.store->enableReminders();

        QVERIFY(answered.wait());
        // A grant lists the fixtures; a refusal leaves the hint that was shown, so nothing is
        // announced.
        if (granted) {
            QTRY_COMPARE(published.count(), 1);
        } else {
            QCOMPARE(published.count(), 0);
        }
        QCOMPARE(events ? setup.store->calendarMessage() : setup.store->reminderMessage(), message);
        const qsizetype listed = events ? setup.store->events().size() : setup.store->reminders().size();
        QCOMPARE(listed > 0, granted);
        QVERIFY(!setup.store->error());
    }

    void failedAccessRequestIsAnError_data()
    {
        QTest::addColumn<CalendarBackend::Kind>("kind");
        QTest::newRow("calendar") << CalendarBackend::Kind::events;
        QTest::newRow("reminders") << CalendarBackend::Kind::reminders;
    }

    void failedAccessRequestIsAnError()
    {
        QFETCH(CalendarBackend::Kind, kind);
        CalendarSetup setup({ "week.ics", "reminders.ics" });
        setup.backend.setAccess(kind, CalendarBackend::Access::notDetermined);
        setup.backend.setRequestError(kind, QString("The calendar service stopped answering."));
        QSignalSpy failed(setup.store, &AppStore::errorChanged);
        QSignalSpy events(setup.store, &AppStore::eventsChanged);
        QSignalSpy reminders(setup.store, &AppStore::remindersChanged);

        kind == CalendarBackend::Kind::events ? setup.store->enableCalendar()
                                              : setup.store->enableReminders();

        QVERIFY(failed.wait());
        QCOMPARE(*setup.store->error(), "The calendar service stopped answering.");
        // Nothing was loaded.
        QCOMPARE(events.count() + reminders.count(), 0);
        QCOMPARE(setup.store->calendarMessage(), calendarHint);
        QCOMPARE(setup.store->reminderMessage(), reminderHint);
    }
};

QTEST_GUILESS_MAIN(AppStoreCalendarTest)
#include "AppStoreCalendarTest.moc"
