/*
 * Checks which calendar events, reminders and strip days are chosen for a widget kind, and how
 * meeting links are found and opened. The selection tests pass small lists with a moment and a
 * time zone, then compare the titles that come back, so the order counts as well as the choice.
 * The link tests give text, event fields or URLs to MeetingLink, and hasMeeting hands the same
 * search to the event selection as a callback. Events and strip days lie in March 2026, while
 * reminders are dated around the current day.
 */
#include "model/time/CalendarSelection.h"

#include "model/time/CalendarStrip.h"
#include "model/time/MeetingLink.h"
#include "platform/CalendarBackend.h"

#include <QTest>

namespace {

// A fixed zone keeps the expected times the same wherever the test runs. Berlin also moves its
// clocks in March, which stripDays needs.
const QTimeZone berlin("Europe/Berlin");

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), berlin);
}

CalendarEvent makeEvent(const QString &title, const QDateTime &start, const QDateTime &end,
                        const QString &location = {}, const QString &notes = {}, std::optional<QUrl> url = {})
{
    CalendarEvent result;
    result.identifier = title;
    result.title = title;
    result.startDate = start;
    result.endDate = end;
    result.location = location;
    result.notes = notes;
    result.url = std::move(url);
    return result;
}

QStringList titles(const QList<CalendarEvent> &events)
{
    QStringList result;
    for (const CalendarEvent &event : events) {
        result.append(event.title);
    }
    return result;
}

// Passed to visibleEvents as its test for a meeting. A link may sit in any of the three fields;
// for the event "meet" it is in the notes.
bool hasMeeting(const CalendarEvent &event)
{
    return MeetingLink::ofEvent(event.url, event.location, event.notes).has_value();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// of the same name. Renaming one of a pair without the other breaks that link.
class CalendarSelectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsMeetingLinks_data();
    void findsMeetingLinks();
    void eventLinkOrder();
    void joinOpensOnlyMeetingPages_data();
    void joinOpensOnlyMeetingPages();
    void eventsByKind_data();
    void eventsByKind();
    void remindersByKind();
    void stripDays();
};

void CalendarSelectionTest::findsMeetingLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("link");
    // The first URL has to be passed over because its host is no meeting host, and the full stop
    // ending the sentence must not become part of the link.
    QTest::newRow("other host first") << "See https://example.com/agenda and https://zoom.us/j/123?pwd=x."
                                      << "https://zoom.us/j/123?pwd=x";
    QTest::newRow("capital host") << "https://MEET.GOOGLE.COM/abc-defg-hij"
                                  << "https://meet.google.com/abc-defg-hij";
    QTest::newRow("sub-domain") << "Join: https://acme.zoom.us/j/99"
                                << "https://acme.zoom.us/j/99";
    // A link written without a scheme comes back as http; joinable is the step that turns http
    // into https.
    QTest::newRow("bare link") << "Room: meet.google.com/abc-defg-hij"
                               << "http://meet.google.com/abc-defg-hij";
    QTest::newRow("in brackets") << "(https://teams.microsoft.com/l/meetup-join/1)"
                                 << "https://teams.microsoft.com/l/meetup-join/1";
    QTest::newRow("one letter more in front") << "https://xzoom.us/j/1"
                                              << "";
    QTest::newRow("known host inside another") << "https://zoom.us.example.net/j/1"
                                               << "";
    QTest::newRow("known host as user name") << "https://zoom.us@example.net/j/1"
                                             << "";
    QTest::newRow("other scheme") << "ftp://zoom.us/j/1 zoommtg://zoom.us/join"
                                  << "";
    QTest::newRow("mail address") << "Write to help@zoom.us"
                                  << "";
    QTest::newRow("no host") << "https:///j/1"
                             << "";
    QTest::newRow("nothing") << ""
                             << "";
}

void CalendarSelectionTest::findsMeetingLinks()
{
    QFETCH(QString, text);
    QFETCH(QString, link);
    const std::optional<QUrl> found = MeetingLink::find(text);
    // No match gives a null QString, which Qt compares as equal to an empty one, so rows without a
    // link need no separate branch.
    QCOMPARE(found ? found->toString() : QString(), link);
}

// Each comparison lets another field supply the link: the notes when the event's own page is no
// meeting page, then the own link, then the location, which goes before the notes. Without a link
// the result is nullopt.
void CalendarSelectionTest::eventLinkOrder()
{
    // The event's own link counts only when it is a meeting link; then it wins over the notes.
    const QUrl page("https://example.com/page");
    const QUrl own("https://whereby.com/room");
    QCOMPARE(MeetingLink::ofEvent(page, {}, "https://meet.google.com/aaa-bbbb-ccc"),
             QUrl("https://meet.google.com/aaa-bbbb-ccc"));
    QCOMPARE(MeetingLink::ofEvent(own, "https://zoom.us/j/1", "https://meet.google.com/aaa-bbbb-ccc"), own);
    QCOMPARE(MeetingLink::ofEvent(std::nullopt, "https://zoom.us/j/1", "https://meet.google.com/aaa"),
             QUrl("https://zoom.us/j/1"));
    QCOMPARE(MeetingLink::ofEvent(std::nullopt, {}, {}), std::nullopt);
}

void CalendarSelectionTest::joinOpensOnlyMeetingPages_data()
{
    QTest::addColumn<QUrl>("link");
    QTest::addColumn<QUrl>("opened");
    QTest::newRow("https") << QUrl("https://zoom.us/j/1") << QUrl("https://zoom.us/j/1");
    // Changing the scheme alone would keep port 80 and send https traffic to the http port, so the
    // port has to go too.
    QTest::newRow("http made secure")
        << QUrl("http://meet.google.com:80/a") << QUrl("https://meet.google.com/a");
    QTest::newRow("sub-domain") << QUrl("https://acme.webex.com/m") << QUrl("https://acme.webex.com/m");
    QTest::newRow("look-alike") << QUrl("https://zoom.us.example.net/j/1") << QUrl();
    // The name ends in zoom.us but is another domain. A sub-domain needs a dot before the known
    // host, as in acme.webex.com.
    QTest::newRow("suffix without a dot") << QUrl("https://evilzoom.us/j/1") << QUrl();
    QTest::newRow("other scheme") << QUrl("file://zoom.us/etc/passwd") << QUrl();
    QTest::newRow("script") << QUrl("javascript:alert(1)") << QUrl();
}

void CalendarSelectionTest::joinOpensOnlyMeetingPages()
{
    QFETCH(QUrl, link);
    QFETCH(QUrl, opened);
    QCOMPARE(MeetingLink::joinable(link).value_or(QUrl()), opened);
}

void CalendarSelectionTest::eventsByKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("calendar") << "calendar"
                              << QStringList { "running", "plain", "meet", "later", "tomorrow" };
    QTest::newRow("week") << "calendarWeek"
                          << QStringList { "running", "plain", "meet", "later", "tomorrow" };
    // The day's end is exclusive: "tomorrow" starts exactly at midnight and drops out, while
    // "later" starts at 23:30 and stays although it runs past midnight.
    QTest::newRow("day agenda") << "calendarDayAgenda" << QStringList { "running", "plain", "meet", "later" };
    QTest::newRow("today overview") << "todayOverview" << QStringList { "running", "plain", "meet", "later" };
    QTest::newRow("three events") << "calendarThreeEvents" << QStringList { "running", "plain", "meet" };
    QTest::newRow("next event") << "calendarNextEvent" << QStringList { "running" };
    // "tomorrow" has a look-alike host in its location, so it also proves that such a link makes
    // no meeting.
    QTest::newRow("meetings") << "calendarMeeting" << QStringList { "meet" };
    QTest::newRow("meeting detail") << "calendarMeetingDetail" << QStringList { "meet" };
    QTest::newRow("compact meeting") << "calendarMeetingCompact" << QStringList { "meet" };
    // The case of a kind matters: this spelling gets the same list as "calendar", without the
    // meeting filter.
    QTest::newRow("meeting in lower case is no meeting kind")
        << "calendarmeeting" << QStringList { "running", "plain", "meet", "later", "tomorrow" };
}

void CalendarSelectionTest::eventsByKind()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, shown);
    const QList<CalendarEvent> events {
        makeEvent("running", at(9, 10), at(11, 10)), // began two days ago, ends in two days
        makeEvent("plain", at(10, 14), at(10, 15)),
        makeEvent("meet", at(10, 16), at(10, 17), {}, "Dial in: https://zoom.us/j/42"),
        makeEvent("later", at(10, 23, 30), at(11, 0, 30)),
        makeEvent("tomorrow", at(11, 0), at(11, 1), "https://meet.google.example/x"),
    };
    const QList<CalendarEvent> visible
        = CalendarSelection::visibleEvents(kind, events, at(10, 12), berlin, hasMeeting);
    QCOMPARE(titles(visible), shown);
}

// An overdue reminder counts as today's, and one due at the first instant of tomorrow does not. Of
// the three kinds tried, the agenda alone shows a reminder without a date.
void CalendarSelectionTest::remindersByKind()
{
    const auto reminder = [](const QString &title, std::optional<QDate> due, std::optional<QTime> time) {
        CalendarReminder result;
        result.title = title;
        result.dueDate = due;
        result.dueTime = time;
        return result;
    };
    // Read once, so the reminders and the moment below agree on the day even if the test runs
    // across midnight.
    const QDate today = QDate::currentDate();
    const QList<CalendarReminder> reminders {
        reminder("last week", today.addDays(-7), std::nullopt),
        reminder("tonight", today, QTime(23, 59)),
        reminder("midnight", today.addDays(1), QTime(0, 0)),
        reminder("someday", std::nullopt, std::nullopt),
    };
    const QDateTime now(today, QTime(8, 0));
    const QTimeZone local = QTimeZone::systemTimeZone();
    const auto shown = [&](const QString &kind) {
        QStringList result;
        for (const CalendarReminder &r : CalendarSelection::visibleReminders(kind, reminders, now, local)) {
            result.append(r.title);
        }
        return result;
    };
    QCOMPARE(shown("remindersToday"), (QStringList { "last week", "tonight" }));
    QCOMPARE(shown("remindersNext"), QStringList { "last week" });
    QCOMPARE(shown("remindersAgenda"), (QStringList { "last week", "tonight", "midnight", "someday" }));
    QVERIFY(CalendarSelection::visibleReminders("remindersNext", QList<CalendarReminder>(), now, local)
                .isEmpty());
}

// Index 0 is the first day shown. The week kind goes back to the given first weekday, whereas the
// seven-day kind starts with the current day.
void CalendarSelectionTest::stripDays()
{
    // Wednesday 25 March 2026; Berlin moves its clocks on Sunday 29 March.
    const QDateTime wednesday = at(25, 15);
    const QList<QDateTime> week = CalendarStrip::days("calendarWeek", wednesday, berlin, Qt::Monday);
    QCOMPARE(week.size(), 7);
    QCOMPARE(week.first(), at(23, 0));
    QCOMPARE(week.last(), at(29, 0));
    // Saturday's midnight to Sunday's is still 24 hours, because the clocks move later on Sunday
    // morning.
    QCOMPARE(week.at(5).secsTo(week.at(6)), 86'400);

    const QList<QDateTime> sundayFirst = CalendarStrip::days("calendarWeek", wednesday, berlin, Qt::Sunday);
    QCOMPARE(sundayFirst.first(), at(22, 0));

    const QList<QDateTime> seven = CalendarStrip::days("calendarSevenDays", wednesday, berlin, Qt::Monday);
    QCOMPARE(seven.first(), at(25, 0));
    QCOMPARE(seven.at(5), at(30, 0));
    // The night of the change is an hour short.
    QCOMPARE(seven.at(4).secsTo(seven.at(5)), 82'800);

    // A day whose midnight does not exist still has a start.
    const QTimeZone havana("America/Havana");
    // Havana jumps from 0:00 to 1:00 on 8 March 2026, which is index 1 here. The check compares
    // the date alone and leaves the hour open.
    const QDateTime beforeGap(QDate(2026, 3, 7), QTime(12, 0), havana);
    const QList<QDateTime> days = CalendarStrip::days("calendarSevenDays", beforeGap, havana, Qt::Monday);
    QCOMPARE(days.size(), 7);
    QCOMPARE(days.at(1).toTimeZone(havana).date(), QDate(2026, 3, 8));
}

// The class is declared in a source file, so the moc output has to be included after it for the
// Q_OBJECT code to be compiled.
QTEST_GUILESS_MAIN(CalendarSelectionTest)
#include "CalendarSelectionTest.moc"
