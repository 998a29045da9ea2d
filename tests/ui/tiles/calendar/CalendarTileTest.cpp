/*
 * Checks the calendar tiles of the dock against a fixed moment and an in-memory calendar: the
 * texts they show, the days they mark, and the meeting link they open. tile() puts a test's events
 * in the calendar, has the store load them and builds a tile on that store. initTestCase() sets
 * the language, the frozen date and the link handlers the other tests depend on. One store serves
 * them all, so to-dos added by one test are still there for the tests after it.
 */
#include "ui/tiles/calendar/CalendarTile.h"

#include "model/catalog/Catalog.h"
#include "model/time/DateFormatterCache.h"
#include "support/Contrast.h"
#include "support/NoDesktopOpener.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/tiles/calendar/CalendarMini.h"
#include "ui/tiles/calendar/MeetingCenterTile.h"
#include "ui/tiles/host/WidgetContext.h"

#include <QDesktopServices>
#include <QPainter>
#include <QTest>

namespace {

// Wednesday 9 December 2026, 09:41 in London.
const QDateTime now(QDate(2026, 12, 9), QTime(9, 41), Qt::UTC);

// A time in December 2026. London keeps UTC in winter, so the hour given is the hour shown: 22
// reads as 10:00 PM.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::UTC);
}

CalendarEvent makeEvent(const QString &title, const QDateTime &start, const QDateTime &end,
                        const QString &location = {})
{
    CalendarEvent result;
    result.identifier = QUuid::createUuid().toString();
    result.title = title;
    result.startDate = start;
    result.endDate = end;
    result.location = location;
    return result;
}

// A calendar that holds the events it is given.
class ListCalendar : public CalendarBackend
{
public:
    // Replaced whole by each call of tile(), so events do not carry over from one tile to the
    // next.
    QList<CalendarEvent> list;

    Access access(Kind) const override { return Access::fullAccess; }
    // Finishes without suspending, so the caller has nothing to wait for.
    QCoro::Task<bool> requestAccess(Kind) override { co_return true; }
    QList<CalendarEvent> events(const QDateTime &start, const QDateTime &end) override
    {
        QList<CalendarEvent> result;
        for (const CalendarEvent &candidate : std::as_const(list)) {
            // Overlap with open ends: an event that ends just when the range starts, or starts
            // just when it ends, is left out. A shift from the 8th at 22:00 to the 9th at 12:00 is
            // found for a range that starts at midnight on the 9th.
            if (candidate.startDate < end && candidate.endDate > start) {
                result.append(candidate);
            }
        }
        return result;
    }
    QCoro::Task<QList<CalendarReminder>> incompleteReminders() override { co_return {}; }
    QCoro::Task<> saveReminder(CalendarReminder) override { co_return; }
};

} // namespace

// Receives the links the desktop would open.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    // In the order opened, until a test clears it.
    QList<QUrl> opened;

public Q_SLOTS:
    // Must stay a slot of this name and parameter: QDesktopServices looks it up by the text
    // "open".
    void open(const QUrl &url) { opened.append(url); }
};

// Runs in en_US with TZ=Europe/London.
class CalendarTileTest : public QObject
{
    Q_OBJECT

    ListCalendar m_calendar;
    // Declared after the calendar its environment points to, so it is destroyed before it.
    TestStore m_test;
    // Points to the store that m_test.create() returns by reference; not to be deleted here.
    AppStore *m_store = nullptr;
    LinkCatcher m_links;

    CalendarTile tile(const QString &kind, const QList<CalendarEvent> &events)
    {
        // The list has to be filled before the store loads, and the store has to load before the
        // tile is built from it.
        m_calendar.list = events;
        m_store->loadCalendar();
        const DockWidget widget { QUuid::createUuid(), kind, {}, {} };
        return CalendarTile({ widget, m_store, now, Catalog::find(kind) });
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void texts_data();
    void texts();
    void weekStripMarksStartDays();
    void todayCountsOpenTodos();
    void joinOpensTheMeeting();
    void lookalikeHostIsNoMeeting();
    void badgeWeekdayReadsOnTheDarkTile_data();
    void badgeWeekdayReadsOnTheDarkTile();
};

void CalendarTileTest::initTestCase()
{
    // The expected texts are American English: twelve-hour times and weeks that start on Sunday.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Drops formatters that may have been made before the locale was set.
    DateFormatterCache::shared().clear();
    // Set before create(), so that the store is made with this calendar.
    m_test.environment.calendar = &m_calendar;
    m_store = &m_test.create();
    m_store->setFrozenDate(now);
    // Both schemes are caught, so a link that was not turned into https would show up in the list
    // instead of starting a browser.
    QDesktopServices::setUrlHandler("https", &m_links, "open");
    QDesktopServices::setUrlHandler("http", &m_links, "open");
}

void CalendarTileTest::cleanupTestCase()
{
    // The handlers point at m_links, which goes away with this object.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
}

void CalendarTileTest::texts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<CalendarEvent>>("events");
    QTest::addColumn<QStringList>("texts");

    // From midnight to midnight; the flag, not the length, makes it an all-day event.
    CalendarEvent allDay = makeEvent("Holiday", at(9, 0), at(10, 0));
    allDay.isAllDay = true;
    // At 09:41 the night shift is still running and the rest lie ahead. Four of the six start on
    // the 9th, which is the count the overview row expects; the night shift began the day before.
    const QList<CalendarEvent> day {
        makeEvent("Night shift", at(8, 22), at(9, 12)),
        makeEvent("Stand-up", at(9, 10), at(9, 10, 15)),
        makeEvent("", at(9, 13), at(9, 14)),
        makeEvent("Review", at(9, 15), at(9, 16)),
        makeEvent("Dinner", at(9, 19), at(9, 21)),
        makeEvent("Tomorrow", at(10, 9), at(10, 10)),
    };
    // The first event comes sooner but has no link, so a tile for meetings must pass over it and
    // show Sync.
    const QList<CalendarEvent> meeting { makeEvent("Plain", at(9, 10), at(9, 11)),
                                         makeEvent("Sync", at(9, 14, 30), at(9, 15),
                                                   "https://meet.google.com/abc") };

    // An event without a title is listed as "Event" here, while the next-event tile puts its
    // general line in that place.
    QTest::newRow("agenda shows three")
        << "calendarDayAgenda" << day
        << QStringList { "Night shift", "10:00 PM", "Stand-up", "10:00 AM", "Event", "1:00 PM" };
    QTest::newRow("agenda, no events")
        << "calendarThreeEvents" << QList<CalendarEvent>() << QStringList { "No upcoming events" };
    QTest::newRow("all-day next event") << "calendarNextEvent" << QList<CalendarEvent> { allDay }
                                        << QStringList { "WED", "9", "Holiday", "All day" };
    QTest::newRow("untitled next event")
        << "calendar" << QList<CalendarEvent> { makeEvent("", at(9, 13), at(9, 14)) }
        << QStringList { "WED", "9", "Your day, at a glance", "1:00 PM" };
    QTest::newRow("no next event") << "calendar" << QList<CalendarEvent>()
                                   << QStringList { "WED", "9", "Your day, at a glance", "December 2026" };
    QTest::newRow("meetings only") << "calendarMeeting" << meeting
                                   << QStringList { "WED", "9", "Sync", "2:30 PM" };
    QTest::newRow("today overview") << "todayOverview" << day
                                    << QStringList { "WED", "9", "TODAY", "4 events", "0 tasks remaining" };
    QTest::newRow("today overview, one event")
        << "todayOverview" << QList<CalendarEvent> { makeEvent("Review", at(9, 15), at(9, 16)) }
        << QStringList { "WED", "9", "TODAY", "1 event", "0 tasks remaining" };
    QTest::newRow("meeting centre") << "calendarMeetingDetail" << meeting
                                    << QStringList { "Sync", "2:30 PM" };
    // Six events and none with a meeting link, so this is the same as having no meeting.
    QTest::newRow("meeting centre, none")
        << "calendarMeetingDetail" << day << QStringList { "No upcoming meeting", "Calendar & Zoom" };
    // Today is Wednesday the 9th, so the week runs from Sunday the 6th to Saturday the 12th; the
    // row below starts at today instead and ends on the 15th.
    QTest::newRow("week strip from Sunday")
        << "calendarWeek" << QList<CalendarEvent>()
        << QStringList { "S", "6", "M", "7", "T", "8", "W", "9", "T", "10", "F", "11", "S", "12" };
    QTest::newRow("seven days from today")
        << "calendarSevenDays" << QList<CalendarEvent>()
        << QStringList { "W", "9", "T", "10", "F", "11", "S", "12", "S", "13", "M", "14", "T", "15" };
}

void CalendarTileTest::texts()
{
    QFETCH(QString, kind);
    QFETCH(QList<CalendarEvent>, events);
    QFETCH(QStringList, texts);
    QStringList shown = tile(kind, events).texts();
    // ICU writes a narrow no-break space before the day period of its short time style.
    for (QString &text : shown) {
        // Turned into a plain space so that the expected texts can be typed normally.
        text.replace(QChar(0x202F), u' ');
    }
    QCOMPARE(shown, texts);
}

void CalendarTileTest::weekStripMarksStartDays()
{
    // Only the day an event starts on gets a dot: one running into today marks yesterday.
    const QList<CalendarEvent> events { makeEvent("Night shift", at(8, 22), at(9, 12)),
                                        makeEvent("Trip", at(11, 8), at(13, 8)) };
    const CalendarTile week = tile("calendarWeek", events);
    // Given the events the tile itself holds, so the marks are tested on what the store loaded.
    CalendarMini mini("calendarWeek", now, week.events(), 0);
    // Index 0 is Sunday the 6th. The night shift starts on the 8th, index 2, and the trip on the
    // 11th, index 5; the 12th stays unmarked although the trip goes on through it.
    QCOMPARE(mini.markedDays(), (QList<bool> { false, false, true, false, false, true, false }));
}

void CalendarTileTest::todayCountsOpenTodos()
{
    m_store->addTodo("one");
    m_store->addTodo("two");
    m_store->addTodo("three");
    // One of three is done, which leaves two; the next toggle leaves one, where the wording has to
    // be singular.
    m_store->toggleTodo(m_store->config().todos.first().id);
    QCOMPARE(tile("todayOverview", {}).texts().last(), QString("2 tasks remaining"));
    m_store->toggleTodo(m_store->config().todos.at(1).id);
    QCOMPARE(tile("todayOverview", {}).texts().last(), QString("1 task remaining"));
    // Finishes what is left, so that later tests find no open to-dos in the shared store.
    for (const TodoItem &todo : m_store->config().todos) {
        if (!todo.completed) {
            m_store->toggleTodo(todo.id);
        }
    }
    QCOMPARE(tile("todayOverview", {}).texts().last(), QString("0 tasks remaining"));
}

void CalendarTileTest::joinOpensTheMeeting()
{
    // The list is shared between tests, so earlier links are dropped before counting.
    m_links.opened.clear();
    // An http link opens as https.
    CalendarTile centre
        = tile("calendarMeetingDetail",
               { makeEvent("Sync", at(9, 14), at(9, 15), "Room 4, http://acme.zoom.us/j/77") });
    QCOMPARE(centre.joinLink(), std::optional<QUrl>(QUrl("https://acme.zoom.us/j/77")));

    // The frame starts at x = 8, so a button placed without regard to the frame's origin would be
    // off.
    const QRectF frame(8, 0, 164, 64);
    // Inside the tile but outside the button: the press is not taken and nothing opens.
    QVERIFY(!centre.press(QPointF(10, 2), frame));
    QVERIFY(m_links.opened.isEmpty());
    // A second tile with the same texts tells where the button lies; its empty action is not meant
    // to run, as the press goes to the real tile.
    const QRectF join
        = MeetingCenterTile(centre.texts().at(0), centre.texts().at(1), [] {}).joinButton(frame);
    QVERIFY(frame.contains(join));
    QVERIFY(centre.press(join.center(), frame));
    QCOMPARE(m_links.opened, QList<QUrl> { QUrl("https://acme.zoom.us/j/77") });

    // Without a meeting there is no Join to press.
    CalendarTile none = tile("calendarMeetingDetail", {});
    QCOMPARE(none.joinLink(), std::nullopt);
    QVERIFY(!none.press(join.center(), frame));
    // Still the one link from the press before.
    QCOMPARE(m_links.opened.size(), 1);

    // Where the desktop has nothing to open it with, the store's error says so.
    QDesktopServices::unsetUrlHandler("https");
    // A failing check returns from the test at once; the guard puts the handler back even then, so
    // later tests still catch their links.
    const auto handled = qScopeGuard([this] { QDesktopServices::setUrlHandler("https", &m_links, "open"); });
    const NoDesktopOpener noOpener;
    // The press counts as taken even though nothing could be opened; the failure is told through
    // the store.
    QVERIFY(centre.press(join.center(), frame));
    QCOMPARE(m_store->error(), std::optional(WebBrowser::unopenedSentence()));
}

void CalendarTileTest::lookalikeHostIsNoMeeting()
{
    m_links.opened.clear();
    // The first host merely begins with zoom.us, and the second ends in it without a dot before
    // it. Neither is a subdomain like acme.zoom.us, so comparing the start or the end of the text
    // is not enough.
    const QList<CalendarEvent> events {
        makeEvent("Phish", at(9, 14), at(9, 15),
                  "https://zoom.us.login-check.example/j/1 or https://evilzoom.us/j/2"),
    };
    CalendarTile centre = tile("calendarMeetingDetail", events);
    QCOMPARE(centre.texts().first(), QString("No upcoming meeting"));
    QCOMPARE(centre.joinLink(), std::nullopt);
    QVERIFY(!centre.press(QPointF(160, 40), QRectF(8, 0, 164, 64)));
    QVERIFY(m_links.opened.isEmpty());
}

void CalendarTileTest::badgeWeekdayReadsOnTheDarkTile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("next event") << QString("calendarNextEvent");
    QTest::newRow("today overview") << QString("todayOverview");
}

// The date badge's red weekday is text: on a tile of the dark dock it reads at 4.5:1 or more.
void CalendarTileTest::badgeWeekdayReadsOnTheDarkTile()
{
    QFETCH(QString, kind);
    // The tile's face on the dark dock, as drawn.
    const QColor face(0x33, 0x33, 0x37);
    const QSize size(180, 64);
    PaintRecorder recorder(size);
    {
        QPainter painter(&recorder);
        CalendarMini(kind, now, {}, 0).paint(painter, QRectF(QPointF(), size), ColorScheme::dark);
    }
    // Found by its text, so other marks may be added or reordered without harm.
    const auto weekday
        = std::find_if(recorder.marks().cbegin(), recorder.marks().cend(),
                       [](const PaintRecorder::Mark &mark) { return mark.text == QString("WED"); });
    // Has to come before the mark is used: without a "WED" the iterator points past the end.
    QVERIFY(weekday != recorder.marks().cend());
    QVERIFY2(contrastRatio(weekday->color, face) >= 4.5, qPrintable(weekday->color.name()));
}

QTEST_MAIN(CalendarTileTest)
#include "CalendarTileTest.moc"
