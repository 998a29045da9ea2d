// Times one draw of the reminders and meeting tiles over long lists, as the tile clock draws
// them every minute: the store's choice for the widget, the tile made from it and painted at
// twice the density. The store keeps each kind's choice until its lists change;
// calendarMeetingAfterChange times the first draw after the events changed, which chooses
// afresh. The peer is the stand-in tile the reminders tile replaced (a symbol and a title), drawn
// the same way.
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/personal_tiles_benchmark

#include "model/catalog/Catalog.h"
#include "model/dock/DockMetrics.h"
#include "platform/EmptyCredentialStore.h"
#include "store/AppStore.h"
#include "ui/tiles/host/TileDispatch.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 10:00 on Wednesday 9 December 2026, local time.
const QDateTime now(QDate(2026, 12, 9), QTime(10, 0));

// A calendar store holding the events and reminders it is given, with full access.
class ListCalendar : public CalendarBackend
{
public:
    QList<CalendarEvent> eventList;
    QList<CalendarReminder> reminderList;

    Access access(Kind) const override { return Access::fullAccess; }
    QCoro::Task<bool> requestAccess(Kind) override { co_return true; }
    QList<CalendarEvent> events(const QDateTime &, const QDateTime &) override { return eventList; }
    // A copy made here: GCC 12 moves from a member named in co_return, which emptied the list.
    QCoro::Task<QList<CalendarReminder>> incompleteReminders() override
    {
        QList<CalendarReminder> copy = reminderList;
        co_return copy;
    }
    QCoro::Task<> saveReminder(CalendarReminder) override { co_return; }
};

// A meeting invitation of about 4 KB as calendar services write them: greeting, agenda, dial-in
// numbers, several ordinary links and, near the end, the join link when there is one.
QString invitation(int number, bool withMeeting)
{
    QString text
        = QStringLiteral("Hi all,\n\nPlease join the weekly review number %1. Agenda:\n").arg(number);
    for (int item = 0; item < 36; ++item) {
        text
            += QStringLiteral("- Item %1: the figures of the quarter, see https://docs.example.com/d/%2/edit "
                              "and wiki.example.org/page/%1.\n")
                   .arg(item)
                   .arg(number * 100 + item);
    }
    text += QStringLiteral("Dial in: +1 555 0100 %1, PIN 4242#. Questions: help@example.com\n").arg(number);
    if (withMeeting) {
        text += QStringLiteral("Join: https://example.zoom.us/j/98%1765?pwd=Ab12Cd34\n").arg(number);
    }
    text
        += QStringLiteral("Invitation from the calendar service. https://calendar.example.com/event?eid=%1\n")
               .arg(number);
    return text;
}

struct Scene
{
    QTemporaryDir folder;
    EmptyCredentialStore credentials;
    ListCalendar calendar;
    std::unique_ptr<AppStore> store;
    QImage image;

    Scene()
        : image(int(2 * 180), int(2 * DockMetrics::tileHeight), QImage::Format_ARGB32_Premultiplied)
    {
        image.setDevicePixelRatio(2);
    }

    void open()
    {
        AppStoreEnvironment environment;
        environment.paths = DataPaths::inFolder(folder.path());
        environment.diagnostic = true;
        environment.platformReads = false;
        environment.credentials = &credentials;
        environment.calendar = &calendar;
        store = std::make_unique<AppStore>(environment);
        store->setFrozenDate(now);
        store->loadCalendar();
        store->loadReminders();
        while (store->reminders().size() != calendar.reminderList.size()) {
            QCoreApplication::processEvents();
        }
    }

    // One evaluation of the widget's tile and its paint.
    void draw(const QString &kind)
    {
        const DockWidget widget { QUuid::createUuid(), kind, {}, {} };
        const WidgetDefinition definition = Catalog::find(kind);
        image.fill(Qt::transparent);
        const auto view = TileDispatch::view({ widget, store.get(), now, definition });
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        view->paint(painter,
                    QRectF(DockMetrics::tileInset, 0, definition.width - 2 * DockMetrics::tileInset,
                           DockMetrics::tileHeight),
                    ColorScheme::dark);
    }
};

void remindersTodayOver500(benchmark::State &state)
{
    Scene scene;
    for (int i = 0; i < 500; ++i) {
        CalendarReminder reminder;
        reminder.identifier = QString::number(i);
        reminder.title = QStringLiteral("Reminder number %1 with an ordinary title").arg(i);
        reminder.listTitle = QStringLiteral("Work");
        // Every reminder due today, the first half already passed.
        reminder.dueDate = now.date();
        reminder.dueTime = QTime(0, 0).addSecs(i * 170);
        scene.calendar.reminderList.append(reminder);
    }
    scene.open();
    for (auto _ : state) {
        scene.draw(QStringLiteral("remindersToday"));
    }
    state.counters["reminders"] = double(scene.store->reminders().size());
    state.counters["shown"] = double(scene.store->visibleReminders(DockWidget { QUuid::createUuid(), QStringLiteral("remindersToday"), {}, {} }).size());
}

// state.range(0): 1 when every invitation holds a join link, 0 when only the last one does (the
// link search then reads all 200).
void calendarMeetingOver200(benchmark::State &state)
{
    Scene scene;
    for (int i = 0; i < 200; ++i) {
        CalendarEvent event;
        event.identifier = QString::number(i);
        event.title = QStringLiteral("Weekly review %1").arg(i);
        event.startDate = now.addSecs(600 + i * 2400);
        event.endDate = event.startDate.addSecs(1800);
        event.notes = invitation(i, state.range(0) == 1 || i == 199);
        scene.calendar.eventList.append(event);
    }
    scene.open();
    for (auto _ : state) {
        scene.draw(QStringLiteral("calendarMeeting"));
    }
    state.counters["events"] = double(scene.store->events().size());
    state.counters["noteBytes"] = double(scene.store->events().first().notes.toUtf8().size());
}

// The first draw after the events were read again with one title changed: the choice is made
// afresh, every invitation searched for its link. The reading itself is outside the time.
void calendarMeetingAfterChange(benchmark::State &state)
{
    Scene scene;
    for (int i = 0; i < 200; ++i) {
        CalendarEvent event;
        event.identifier = QString::number(i);
        event.title = QStringLiteral("Weekly review %1").arg(i);
        event.startDate = now.addSecs(600 + i * 2400);
        event.endDate = event.startDate.addSecs(1800);
        event.notes = invitation(i, i == 199);
        scene.calendar.eventList.append(event);
    }
    scene.open();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.calendar.eventList.first().title = QStringLiteral("Weekly review, round %1").arg(++round);
        scene.store->loadCalendar();
        state.ResumeTiming();
        scene.draw(QStringLiteral("calendarMeeting"));
    }
}

// Peer: the stand-in that drew a symbol and a title.
void standInTile(benchmark::State &state)
{
    Scene scene;
    for (auto _ : state) {
        scene.image.fill(Qt::transparent);
        BasicTile view(QStringLiteral("Today's Reminders"), QStringLiteral("checklist"),
                       ThemeColor::hue(ThemeColor::Hue::cyan));
        QPainter painter(&scene.image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        view.paint(painter, QRectF(DockMetrics::tileInset, 0, 164, DockMetrics::tileHeight),
                   ColorScheme::dark);
    }
}

} // namespace

BENCHMARK(remindersTodayOver500)->Unit(benchmark::kMicrosecond);
BENCHMARK(calendarMeetingOver200)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(calendarMeetingAfterChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(standInTile)->Unit(benchmark::kMicrosecond);
