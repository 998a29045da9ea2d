/*
 * Sends iCalendar text written by the tests through a file-based backend into a store whose date
 * is frozen at 5 March 2026, then checks the calendar and reminder panels built on it. Covered are
 * the events and reminders each kind lists, the link a row offers, the app that Open Calendar
 * launches and the gate shown without access. Calendar sets up the chain from file to store and
 * opens panels on it, while the reminder tests build their own because they load tasks and wait
 * for a signal. Locale and date are fixed, so expected texts can be written out in full.
 */
#include "model/time/DateFormatterCache.h"
#include "support/Files.h"
#include "support/Gaps.h"
#include "support/IcsCalendarBackend.h"
#include "support/NoDesktopOpener.h"
#include "support/RecordingOpener.h"
#include "support/TemporaryApplications.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/CalendarSection.h"
#include "ui/panels/sections/RemindersSection.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/theme/Theme.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs in America/New_York (set by the build), so the events' local times are not UTC.
namespace {

// Local time. New York is still on winter time that day, so the store gets 14:00 UTC.
const QDateTime now(QDate(2026, 3, 5), QTime(9, 0));

// start is an iCalendar time without a zone, such as 20260305T120000, and is read as local time.
// extra goes into the file unchanged, so each of its lines must end in \r\n.
struct Event
{
    QString title;
    QString start;
    QString extra;
};

// Numbers the UIDs from 1 so that no two events share one. An empty title writes no SUMMARY line
// at all, which is how an untitled event is made.
QByteArray calendarFile(const QList<Event> &events)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Panel tests//EN\r\n";
    int number = 0;
    for (const Event &event : events) {
        text += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(++number) + "\r\n";
        if (!event.title.isEmpty()) {
            text += "SUMMARY:" + event.title.toUtf8() + "\r\n";
        }
        text += "DTSTART:" + event.start.toUtf8() + "\r\nDURATION:PT30M\r\n";
        text += event.extra.toUtf8();
        text += "END:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

// Twenty events an hour apart from 10:00, a few of them with links.
QList<Event> week()
{
    QList<Event> events;
    for (int hour = 0; hour < 20; ++hour) {
        // Adding seconds carries over midnight: Event 01 starts at 10:00, Event 15 at 00:00 on 6
        // March and Event 20 at 05:00 that day.
        const QDateTime start = QDateTime(now.date(), QTime(10, 0)).addSecs(hour * 3600);
        events.append(Event {
            u"Event %1"_s.arg(hour + 1, 2, 10, QChar(u'0')), start.toString(u"yyyyMMdd'T'HHmmss"_s), {} });
    }
    // An index is one below the number in the title, so this is Event 02. It has both a page of
    // its own and a meeting link in its notes. The next three have a meeting as their URL, a plain
    // page, and an address that is not a web page.
    events[1].extra = u"URL:https://example.org/agenda\r\nDESCRIPTION:Join at https://zoom.us/j/123\r\n"_s;
    events[2].extra = u"URL:https://meet.google.com/abc-defg-hij\r\nLOCATION:Room 4\r\n"_s;
    events[3].extra = u"URL:https://example.org/page\r\n"_s;
    events[4].extra = u"URL:webcal://example.org/feed.ics\r\n"_s;
    events[5].title.clear();
    return events;
}

struct Calendar
{
    // The order of these members matters: the backend is made from the folder's path, and both
    // outlive t, whose environment points to the backend.
    QTemporaryDir folder;
    IcsCalendarBackend backend { folder.path() };
    TestStore t;
    RecordingOpener opener;
    AppStore *store = nullptr;

    explicit Calendar(const QList<Event> &events, bool withBackend = true)
    {
        t.environment.opener = &opener;
        QFile file(folder.filePath(u"work.ics"_s));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(calendarFile(events));
        }
        file.close();
        if (withBackend) {
            t.environment.calendar = &backend;
        }
        store = &t.create();
        // Frozen before loading, so that the events are judged against this date and not the day
        // the test runs.
        store->setFrozenDate(now.toUTC());
        // Tests read events() right after construction, so with this backend the load has to be
        // finished when the call returns.
        store->loadCalendar();
    }

    // The widget is made up on the spot and not added to the store. The panel refers to the store,
    // so it has to go before this Calendar does.
    std::unique_ptr<WidgetPanel> open(const QString &kind)
    {
        const DockWidget widget { QUuid::createUuid(), kind, {}, {} };
        return std::make_unique<WidgetPanel>(widget.id, *store, widget);
    }
};

// Only for panels of a calendar kind: the cast gives null for another section, and the result is
// dereferenced at once.
CalendarSection &calendarOf(const WidgetPanel &panel)
{
    return *qobject_cast<CalendarSection *>(panel.content());
}

QStringList titles(const QList<CalendarEvent> &events)
{
    QStringList result;
    for (const CalendarEvent &event : events) {
        result.append(event.title);
    }
    return result;
}

// Gives the labels first and then the buttons, not the order on screen. Hidden widgets are
// included, so finding a text here does not prove that it is visible.
QStringList texts(const QWidget &holder)
{
    QStringList result;
    for (QLabel *label : holder.findChildren<QLabel *>()) {
        result.append(label->text());
    }
    for (QPushButton *button : holder.findChildren<QPushButton *>()) {
        result.append(button->text());
    }
    return result;
}

} // namespace

class CalendarSectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listsTwelveOfTheWeek();
    void meetingKindsKeepMeetings_data();
    void meetingKindsKeepMeetings();
    void chooseTheRowLink();
    void aJoinTheDesktopCannotOpenIsTold();
    void openCalendarStartsTheCalendarApp_data();
    void openCalendarStartsTheCalendarApp();
    void gatesWithoutACalendar();
    void aGateOffersOnlyWhatCanHelp_data();
    void aGateOffersOnlyWhatCanHelp();
    void remindersByKind();
    void aReminderStandsTheDefaultSpacingFromItsButton();
};

// With no browser the desktop can hand the meeting to, the panel says so.
void CalendarSectionsTest::aJoinTheDesktopCannotOpenIsTold()
{
    // Not used by name again; it has to be alive when the button is clicked.
    const NoDesktopOpener noOpener;
    Calendar calendar(week());
    const std::unique_ptr<WidgetPanel> panel = calendar.open(u"calendar"_s);
    QPushButton *join = nullptr;
    // Events 02 and 03 both offer this button. The last one found is kept, and either would do.
    for (QPushButton *button : calendarOf(*panel).rowsHolder()->findChildren<QPushButton *>()) {
        if (button->text() == u"Join Meeting"_s) {
            join = button;
        }
    }
    QVERIFY(join);
    // click() needs no mouse event, so the panel does not have to be shown.
    join->click();
    QCOMPARE(calendar.store->error(), std::optional(WebBrowser::unopenedSentence()));
}

void CalendarSectionsTest::openCalendarStartsTheCalendarApp_data()
{
    // Entries as "<home or system>/<desktop entry id> <categories>", then any more lines of the
    // entry ("Hidden=true" for one the user deleted). The desktop is GNOME.
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("error");
    const QString none = u"No calendar app is installed. Install one, such as GNOME Calendar or KOrganizer, "
                         "then try again."_s;
    QTest::newRow("none") << QStringList() << true << QString() << none;
    QTest::newRow("one") << QStringList { u"system/org.gnome.Calendar GNOME;GTK;Utility;Calendar;"_s } << true
                         << u"system/org.gnome.Calendar"_s << QString();
    // An installed app counts only if Calendar is among its categories.
    QTest::newRow("another app only")
        << QStringList { u"system/org.gnome.Nautilus GNOME;System;FileManager;"_s } << true << QString()
        << none;
    // The user's entry has the same id as the system's and takes its place, so Hidden=true removes
    // both and KOrganizer is the one left.
    QTest::newRow("hidden by the user")
        << QStringList { u"home/org.gnome.Calendar Calendar; Hidden=true"_s,
                         u"system/org.gnome.Calendar Calendar;"_s,
                         u"system/org.kde.korganizer Qt;KDE;Office;Calendar;"_s }
        << true << u"system/org.kde.korganizer"_s << QString();
    // What GNOME would not list is not installed there.
    QTest::newRow("one whose program is missing")
        << QStringList { u"system/org.gnome.Calendar Calendar; TryExec=halvorn-test-no-such-program"_s }
        << true << QString() << none;
    QTest::newRow("one whose program path is missing")
        << QStringList { u"system/org.gnome.Calendar Calendar; TryExec=/nonexistent/gnome-calendar"_s }
        << true << QString() << none;
    // A bare name in TryExec is searched for on the PATH, where sh is found.
    QTest::newRow("one whose program is there")
        << QStringList { u"system/org.gnome.Calendar Calendar; TryExec=sh"_s } << true
        << u"system/org.gnome.Calendar"_s << QString();
    QTest::newRow("one for another desktop only")
        << QStringList { u"system/org.kde.korganizer Calendar; OnlyShowIn=KDE;"_s } << true << QString()
        << none;
    QTest::newRow("one kept off this desktop")
        << QStringList { u"system/org.kde.korganizer Calendar; NotShowIn=GNOME;"_s } << true << QString()
        << none;
    // OnlyShowIn needs just one name to match. a.Other lists KDE and XFCE and is passed over;
    // b.Here lists GNOME as its second name and is taken.
    QTest::newRow("one for this desktop, after one for another")
        << QStringList { u"system/a.Other Calendar; OnlyShowIn=KDE;XFCE;"_s,
                         u"system/b.Here Calendar; OnlyShowIn=KDE;GNOME;"_s }
        << true << u"system/b.Here"_s << QString();
    // The entry is still asked for, but the opener reports failure. That has its own message,
    // distinct from having no app installed.
    QTest::newRow("one that does not start")
        << QStringList { u"system/org.gnome.Calendar Calendar;"_s } << false << u"system/org.gnome.Calendar"_s
        << u"The calendar app could not be opened."_s;
}

// "Open Calendar" starts the desktop's calendar app, and says so when there is none to start.
void CalendarSectionsTest::openCalendarStartsTheCalendarApp()
{
    QFETCH(QStringList, installed);
    QFETCH(bool, starts);
    QFETCH(QString, opened);
    QFETCH(QString, error);
    const TemporaryApplications applications;
    const auto entryPath = [&applications](const QString &where) { return applications.entryPath(where); };
    for (const QString &app : installed) {
        // The first word is the place and id, the second the categories, and each further word
        // becomes a line of its own. From "home/org.gnome.Calendar Calendar; Hidden=true" come the
        // lines Categories=Calendar; and Hidden=true. No part may therefore contain a space.
        const QStringList words = app.split(u' ');
        QVERIFY(writeFile(entryPath(words.at(0)),
                          "[Desktop Entry]\nType=Application\nName=App\nExec=app\n"
                          "Categories="
                              + words.at(1).toUtf8() + "\n" + words.mid(2).join(u'\n').toUtf8() + "\n"));
    }
    // An optional tells a variable that was not set from one set to nothing, so it can be put back
    // exactly.
    const std::optional<QByteArray> desktop = qEnvironmentVariableIsSet("XDG_CURRENT_DESKTOP")
        ? std::optional(qgetenv("XDG_CURRENT_DESKTOP"))
        : std::nullopt;
    // The variable is a list separated by colons, so GNOME has to be recognised as the second
    // name.
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    // A failing QVERIFY or QCOMPARE returns from the function at once; the guard restores the
    // variable on that path too, before the next row runs.
    const auto restored = qScopeGuard([&] {
        if (desktop) {
            qputenv("XDG_CURRENT_DESKTOP", *desktop);
        } else {
            qunsetenv("XDG_CURRENT_DESKTOP");
        }
    });

    Calendar calendar(week());
    calendar.opener.succeeds = starts;
    const std::unique_ptr<WidgetPanel> panel = calendar.open(u"calendar"_s);
    QPushButton *open = nullptr;
    for (QPushButton *button : calendarOf(*panel).findChildren<QPushButton *>()) {
        if (button->text() == u"Open Calendar"_s) {
            open = button;
        }
    }
    QVERIFY(open);
    open->click();
    // With no app to start, the opener must not be called at all.
    QCOMPARE(calendar.opener.requests,
             opened.isEmpty() ? QStringList() : QStringList { u"launchEntry "_s + entryPath(opened) });
    QCOMPARE(calendar.store->error().value_or(QString()), error);
}

void CalendarSectionsTest::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Formatters cached before the locale was set would go on writing dates in the old one.
    DateFormatterCache::shared().clear();
}

void CalendarSectionsTest::listsTwelveOfTheWeek()
{
    Calendar calendar(week());
    // The store keeps all twenty events; the limits of twelve and three below belong to the
    // panels.
    QCOMPARE(calendar.store->events().size(), 20);
    const std::unique_ptr<WidgetPanel> panel = calendar.open(u"calendar"_s);
    CalendarSection &section = calendarOf(*panel);
    QVERIFY(!section.showsGate());
    QVERIFY(section.emptyLabel()->isHidden());
    QCOMPARE(section.shown().size(), 12);
    QCOMPARE(section.shown().constFirst().title, u"Event 01"_s);
    QCOMPARE(section.shown().constLast().title, u"Event 12"_s);
    // The untitled one is Event 06 and Room 4 belongs to Event 03. Event 13 is the first beyond
    // the limit.
    const QStringList shown = texts(*section.rowsHolder());
    QVERIFY(shown.contains(u"Untitled event"_s));
    QVERIFY(shown.contains(u"Room 4"_s));
    QVERIFY(!shown.contains(u"Event 13"_s));
    // The start in the abbreviated date style, then the time, in this computer's zone.
    const QStringList dates = shown.filter(u"Mar 5, 2026, 10:00"_s);
    QCOMPARE(dates.size(), 1);
    // Only the ending is compared, because locale data may put a special space between the time
    // and AM.
    QVERIFY2(dates.first().endsWith(u"AM"_s), qPrintable(dates.first()));

    const std::unique_ptr<WidgetPanel> three = calendar.open(u"calendarThreeEvents"_s);
    QCOMPARE(calendarOf(*three).shown().size(), 3);
}

void CalendarSectionsTest::meetingKindsKeepMeetings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");

    // Event 03 is a meeting too, so a result of Event 02 alone shows that these kinds stop at the
    // first one.
    QTest::newRow("meeting") << u"calendarMeeting"_s << QStringList { u"Event 02"_s };
    QTest::newRow("compact meeting") << u"calendarMeetingCompact"_s << QStringList { u"Event 02"_s };
    QTest::newRow("meeting detail") << u"calendarMeetingDetail"_s << QStringList { u"Event 02"_s };
    // This kind takes the first event whether or not it is a meeting.
    QTest::newRow("next event") << u"calendarNextEvent"_s << QStringList { u"Event 01"_s };
}

void CalendarSectionsTest::meetingKindsKeepMeetings()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    Calendar calendar(week());
    const std::unique_ptr<WidgetPanel> panel = calendar.open(kind);
    QCOMPARE(titles(calendarOf(*panel).shown()), expected);

    // A calendar without meetings: the list is empty, and the store's events are not.
    Calendar plain({ { u"Lunch"_s, u"20260305T120000"_s, {} } });
    const std::unique_ptr<WidgetPanel> none = plain.open(kind);
    // True for the three meeting kinds. The next event kind is left out, as Lunch is a proper
    // result for it.
    if (kind.contains("Meeting"_L1)) {
        QVERIFY(calendarOf(*none).shown().isEmpty());
        // The empty label stays hidden even though the list has no rows, because the calendar
        // itself does have an event.
        QVERIFY(calendarOf(*none).emptyLabel()->isHidden());
    }
}

void CalendarSectionsTest::chooseTheRowLink()
{
    Calendar calendar(week());
    const QList<CalendarEvent> events = calendar.store->events();

    // The meeting in the notes wins over the event's own page.
    const std::optional<CalendarSection::Link> zoom = CalendarSection::link(events.at(1));
    QVERIFY(zoom);
    QCOMPARE(zoom->label, u"Join Meeting"_s);
    QCOMPARE(zoom->url, QUrl(u"https://zoom.us/j/123"_s));

    // Here the event's own URL is the meeting, so it gets the join label and not the one for a
    // page.
    const std::optional<CalendarSection::Link> meet = CalendarSection::link(events.at(2));
    QCOMPARE(meet->label, u"Join Meeting"_s);
    QCOMPARE(meet->url.host(), u"meet.google.com"_s);

    const std::optional<CalendarSection::Link> page = CalendarSection::link(events.at(3));
    QCOMPARE(page->label, u"Open event link"_s);
    QCOMPARE(page->url, QUrl(u"https://example.org/page"_s));

    // A webcal address gives no link, and neither does Event 01, which has no address at all.
    QVERIFY(!CalendarSection::link(events.at(4)));
    QVERIFY(!CalendarSection::link(events.at(0)));

    // A meeting host behind another scheme is no meeting to join.
    CalendarEvent ftp = events.at(0);
    ftp.url = QUrl(u"ftp://zoom.us/j/1"_s);
    QVERIFY(!CalendarSection::link(ftp));
}

void CalendarSectionsTest::gatesWithoutACalendar()
{
    // No backend is put into the environment, which has to lead to the gate and not to an empty
    // list.
    Calendar missing(week(), false);
    const std::unique_ptr<WidgetPanel> panel = missing.open(u"calendarMeetingDetail"_s);
    CalendarSection &section = calendarOf(*panel);
    QVERIFY(section.showsGate());
    QCOMPARE(section.messageLabel()->text(), u"Enable Calendar access to see your events."_s);
    QVERIFY(section.shown().isEmpty());

    Calendar denied(week());
    // The constructor has already loaded the events with access given. The store learns of the
    // refusal only through the second loadCalendar() below.
    denied.backend.setAccess(CalendarBackend::Kind::events, CalendarBackend::Access::denied);
    // The answer the backend will give once the button asks for access.
    denied.backend.setRequestAnswer(CalendarBackend::Kind::events, true);
    denied.store->loadCalendar();
    const std::unique_ptr<WidgetPanel> gated = denied.open(u"calendar"_s);
    QVERIFY(calendarOf(*gated).showsGate());

    // Access given: the list replaces the gate.
    for (QPushButton *button : gated->content()->findChildren<QPushButton *>()) {
        if (button->text() == "Enable Calendar"_L1) {
            button->click();
        }
    }
    // The answer may arrive after the click returns, so the gate is polled, and the section is
    // fetched anew on each try.
    QTRY_VERIFY(!calendarOf(*gated).showsGate());
    QCOMPARE(calendarOf(*gated).shown().size(), 12);
}

void CalendarSectionsTest::aGateOffersOnlyWhatCanHelp_data()
{
    // Access as CalendarBackend::Access; the button the gate offers, shown or not.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("access");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("offered");
    using Access = CalendarBackend::Access;
    const QString calendar = u"Enable Calendar"_s;
    const QString reminders = u"Enable Reminders"_s;
    QTest::newRow("calendar refused") << u"calendar"_s << int(Access::denied) << calendar << true;
    QTest::newRow("calendar unreachable") << u"calendar"_s << int(Access::unreachable) << calendar << true;
    // The last column is false only for notInstalled: a refused or unreachable calendar can be
    // asked again with some hope of success.
    QTest::newRow("calendar without its client's schemas")
        << u"calendarMeetingDetail"_s << int(Access::notInstalled) << calendar << false;
    QTest::newRow("reminders refused") << u"remindersAgenda"_s << int(Access::denied) << reminders << true;
    QTest::newRow("reminders without their client's schemas")
        << u"remindersToday"_s << int(Access::notInstalled) << reminders << false;
}

// Where asking for access can change nothing until Halvorn starts again, the gate says in one
// sentence what to do and offers no button that would seem to do nothing.
void CalendarSectionsTest::aGateOffersOnlyWhatCanHelp()
{
    QFETCH(QString, kind);
    QFETCH(int, access);
    QFETCH(QString, button);
    QFETCH(bool, offered);
    Calendar calendar(week());
    // Both kinds get the same access, so the setup does not depend on which section the row opens.
    for (const CalendarBackend::Kind which :
         { CalendarBackend::Kind::events, CalendarBackend::Kind::reminders }) {
        calendar.backend.setAccess(which, CalendarBackend::Access(access));
    }
    calendar.store->loadCalendar();
    calendar.store->loadReminders();
    const std::unique_ptr<WidgetPanel> panel = calendar.open(kind);
    const bool reminders = kind.startsWith("reminders"_L1);
    const QString message = reminders ? calendar.store->reminderMessage() : calendar.store->calendarMessage();
    QVERIFY(texts(*panel->content()).contains(message));

    QPushButton *enable = nullptr;
    for (QPushButton *candidate : panel->content()->findChildren<QPushButton *>()) {
        if (candidate->text() == button) {
            enable = candidate;
        }
    }
    // The button has to exist even when it is not offered; it is then hidden, not left out.
    QVERIFY(enable);
    // The panel is never shown, so isVisible() would be false for every button. isHidden() tells
    // whether the button itself was hidden.
    QCOMPARE(!enable->isHidden(), offered);
    if (!offered) {
        QVERIFY2(message.contains(u"XDG_DATA_DIRS"_s) && message.contains(u"start Halvorn again"_s),
                 qPrintable(message));
        // One sentence: nothing ends before its last character.
        const QString body = message.chopped(1);
        // A full stop counts as an ending only with a space after it, so dots within a name or
        // path are allowed.
        QVERIFY2(message.endsWith(u'.') && !body.contains(u". "_s) && !body.contains(u'!')
                     && !body.contains(u'?'),
                 qPrintable(message));
    }
}

void CalendarSectionsTest::remindersByKind()
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"list.ics"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Due the day before the frozen date, due the day after it, and one with neither a title nor a
    // due date.
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Panel tests//EN\r\n"
               "BEGIN:VTODO\r\nUID:a\r\nSUMMARY:Overdue\r\nDUE;VALUE=DATE:20260304\r\nEND:VTODO\r\n"
               "BEGIN:VTODO\r\nUID:b\r\nSUMMARY:Tomorrow\r\nDUE;VALUE=DATE:20260306\r\nEND:VTODO\r\n"
               "BEGIN:VTODO\r\nUID:c\r\nEND:VTODO\r\n"
               "END:VCALENDAR\r\n");
    file.close();
    IcsCalendarBackend backend(folder.path());
    TestStore t;
    t.environment.calendar = &backend;
    AppStore &store = t.create();
    store.setFrozenDate(now.toUTC());
    // Set up before loading so that no signal can be missed.
    QSignalSpy published(&store, &AppStore::remindersChanged);
    store.loadReminders();
    // wait() succeeds only on a signal that arrives while it runs, so this relies on the reminders
    // being published after loadReminders() has returned.
    QVERIFY(published.wait());

    // The panel lives only as long as the call, so the titles are copied out of it.
    const auto shown = [&store](const QString &kind) {
        const DockWidget widget { QUuid::createUuid(), kind, {}, {} };
        WidgetPanel panel(widget.id, store, widget);
        auto *section = qobject_cast<RemindersSection *>(panel.content());
        QStringList result;
        for (const CalendarReminder &reminder : section->shown()) {
            result.append(reminder.title);
        }
        return result;
    };
    // Sorted by due date, with the undated reminder last and its missing title as an empty string.
    QCOMPARE(shown(u"remindersAgenda"_s), (QStringList { u"Overdue"_s, u"Tomorrow"_s, QString() }));
    // What is overdue still counts for today, while tomorrow's reminder and the undated one do
    // not.
    QCOMPARE(shown(u"remindersToday"_s), QStringList { u"Overdue"_s });
    // Only the first of the sorted list, which is again the overdue one.
    QCOMPARE(shown(u"remindersNext"_s), QStringList { u"Overdue"_s });

    // A store of its own with no calendar set, for which the section has to show its gate.
    TestStore none;
    AppStore &without = none.create();
    const DockWidget widget { QUuid::createUuid(), u"remindersAgenda"_s, {}, {} };
    WidgetPanel panel(widget.id, without, widget);
    QVERIFY(qobject_cast<RemindersSection *>(panel.content())->showsGate());
}

void CalendarSectionsTest::aReminderStandsTheDefaultSpacingFromItsButton()
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"list.ics"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvorn//Panel tests//EN\r\n"
               "BEGIN:VTODO\r\nUID:a\r\nSUMMARY:Overdue\r\nDUE;VALUE=DATE:20260304\r\nEND:VTODO\r\n"
               "END:VCALENDAR\r\n");
    file.close();
    IcsCalendarBackend backend(folder.path());
    TestStore t;
    t.environment.calendar = &backend;
    AppStore &store = t.create();
    store.setFrozenDate(now.toUTC());
    QSignalSpy published(&store, &AppStore::remindersChanged);
    store.loadReminders();
    QVERIFY(published.wait());
    const DockWidget widget { QUuid::createUuid(), u"remindersAgenda"_s, {}, {} };
    WidgetPanel panel(widget.id, store, widget);
    panel.show();
    // Positions are final only after the window has been laid out and exposed; measured earlier,
    // the gap would mean nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QWidget *complete = shownControl(panel, u"Complete reminder"_s);
    QWidget *title = shownControl(panel, u"Overdue"_s);
    // Both are dereferenced below, so a control that was not found has to end the test here.
    QVERIFY(complete && title);
    QCOMPARE(gapBetween(*complete, *title, Qt::Horizontal), Theme::defaultSpacing);
}

QTEST_MAIN(CalendarSectionsTest)
#include "CalendarSectionsTest.moc"
