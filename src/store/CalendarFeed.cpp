#include "store/CalendarFeed.h"

#include "model/catalog/WidgetFamily.h"
#include "model/common/BackgroundPool.h"
#include "model/time/CalendarSelection.h"
#include "model/time/MeetingLink.h"
#include "platform/EdsSchema.h"
#include "store/StoreLog.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString calendarAccessHint = QStringLiteral("Enable Calendar access to see your events.");
const QString reminderAccessHint = QStringLiteral("Enable Reminders access to see your reminders.");
// Nothing was refused: the service is missing or silent, and the section's button tries again.
const QString calendarUnreachable = QStringLiteral(
    "Evolution's calendars couldn't be reached. Open Evolution, then choose Enable Calendar.");
const QString remindersUnreachable = QStringLiteral(
    "Evolution's task lists couldn't be reached. Open Evolution, then choose Enable Reminders.");
const QString calendarNotInstalled = EdsSchema::missingSentence(QStringLiteral("Evolution's calendars"));
const QString remindersNotInstalled = EdsSchema::missingSentence(QStringLiteral("Evolution's task lists"));
const QString noUpcomingEvents = QStringLiteral("No upcoming events");
const QString noIncompleteReminders = QStringLiteral("No incomplete reminders");

// Anything short of full access (not asked yet, refused, no calendar service) reads nothing.
bool hasFullAccess(const CalendarBackend *backend, CalendarBackend::Kind kind)
{
    return backend && backend->access(kind) == CalendarBackend::Access::fullAccess;
}

// What shows instead of the events or reminders without full access.
QString withoutAccess(const CalendarBackend *backend, CalendarBackend::Kind kind)
{
    const bool events = kind == CalendarBackend::Kind::events;
    if (backend && backend->access(kind) == CalendarBackend::Access::unreachable) {
        return events ? calendarUnreachable : remindersUnreachable;
    }
    if (backend && backend->access(kind) == CalendarBackend::Access::notInstalled) {
        return events ? calendarNotInstalled : remindersNotInstalled;
    }
    return events ? calendarAccessHint : reminderAccessHint;
}

// Undated reminders sort after every dated one.
qint64 dueKey(const CalendarReminder &reminder)
{
    const std::optional<QDateTime> due = reminder.dueInstant();
    return due && due->isValid() ? due->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

// Items in the order of their keys, with the keys in that order.
template<typename Item>
struct Sorted
{
    QList<Item> items;
    QList<qint64> keys;
};

// The items in the order of their keys, equal keys in the order given. Each key is worked out
// once: the instant of a local time looks up the zone's rules every time it is asked for.
template<typename Item>
Sorted<Item> sortedBy(QList<Item> items, qint64 (*key)(const Item &))
{
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        keys.emplace_back(key(items.at(i)), i);
    }
    std::sort(keys.begin(), keys.end());
    Sorted<Item> sorted;
    sorted.items.reserve(items.size());
    sorted.keys.reserve(items.size());
    for (const auto &[value, index] : keys) {
        sorted.items.append(std::move(items[index]));
        sorted.keys.append(value);
    }
    return sorted;
}

// The events a kind that keeps today's shows at now, and the instant its choice changes next, as
// CalendarSelection chooses them from the shown events, but by the instants of the read they were
// taken from: no event's instant is worked out again. The shown events are the read's first
// inWeek but for the ones over when they were shown: the `over` earliest ends, which are at or
// before the last of them.
std::pair<QList<CalendarEvent>, QDateTime> todaysEvents(const CalendarSchedule &read, qsizetype inWeek,
                                                        qsizetype over, const QString &kind,
                                                        const QDateTime &now, const QTimeZone &zone)
{
    const qint64 overUntil = over > 0 ? read.endsInOrder.at(over - 1) : std::numeric_limits<qint64>::min();
    const qint64 invalid = std::numeric_limits<qint64>::min();
    const qint64 at = now.toMSecsSinceEpoch();
    const qint64 dayStart = now.toTimeZone(zone).date().startOfDay(zone).toMSecsSinceEpoch();
    const QDateTime cutOff = CalendarSelection::todayCutOff(now, zone);
    const qint64 dayEnd = cutOff.toMSecsSinceEpoch();
    const std::optional<qsizetype> count = CalendarSelection::shownCount(kind);
    QList<CalendarEvent> events;
    // A start at this very instant counts: the event is under way a moment later.
    qint64 next = dayEnd;
    for (qsizetype i = 0; i < inWeek; ++i) {
        const qint64 start = read.starts.at(i);
        const qint64 end = read.ends.at(i);
        if (start == invalid || (over > 0 && end <= overUntil)) {
            continue;
        }
        if (start >= at && start < next) {
            next = start;
        }
        if (end != invalid && end > at && end < next) {
            next = end;
        }
        const bool today = start >= dayStart && start < dayEnd;
        const bool underWay = end != invalid && start < at && end > at;
        if ((today || underWay) && (!count || events.size() < *count)) {
            events.append(read.events.at(i));
        }
    }
    return { events, next == dayEnd ? cutOff : QDateTime::fromMSecsSinceEpoch(next) };
}

} // namespace

CalendarFeed::CalendarFeed(CalendarBackend *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_calendarMessage(calendarAccessHint)
    , m_reminderMessage(reminderAccessHint)
{
}

void CalendarFeed::setShownFamilies(const QSet<QString> &families)
{
    if (m_backend) {
        m_backend->setNeeded(families.contains(WidgetFamily::calendar)
                             || families.contains(WidgetFamily::reminders));
    }
}

const QList<CalendarEvent> &CalendarFeed::meetingEvents() const
{
    if (!m_meetingEvents) {
        QList<CalendarEvent> found;
        for (const CalendarEvent &event : m_events) {
            if (MeetingLink::ofEvent(event.url, event.location, event.notes)) {
                found.append(event);
            }
        }
        m_meetingEvents = std::move(found);
    }
    return *m_meetingEvents;
}

QList<CalendarEvent> CalendarFeed::visibleEvents(const QString &kind, const QDateTime &now,
                                                 const QTimeZone &zone) const
{
    const auto kept = m_eventChoices.constFind(kind);
    if (kept != m_eventChoices.cend() && kept->zone == zone.id()
        && (!kept->until || (kept->madeAt <= now && now < *kept->until))) {
        return kept->events;
    }
    if (CalendarSelection::keepsToday(kind) && !CalendarSelection::keepsMeetings(kind)) {
        auto [events, until] = todaysEvents(m_read, m_inWeek, m_over, kind, now, zone);
        return m_eventChoices.insert(kind, EventChoice { now, until, zone.id(), std::move(events) })->events;
    }
    // The meeting kinds choose among the events with a link, which keeps their order.
    const QList<CalendarEvent> &candidates
        = CalendarSelection::keepsMeetings(kind) ? meetingEvents() : m_events;
    EventChoice choice { now, CalendarSelection::nextChange(kind, candidates, now, zone), zone.id(),
                         CalendarSelection::visibleEvents(kind, candidates, now, zone,
                                                          [](const CalendarEvent &) { return true; }) };
    return m_eventChoices.insert(kind, std::move(choice))->events;
}

QList<CalendarReminder> CalendarFeed::visibleReminders(const QString &kind, const QDateTime &now,
                                                       const QTimeZone &zone) const
{
    // Which reminders a kind shows depends only on where today ends.
    const QDateTime cutOff = CalendarSelection::todayCutOff(now, zone);
    const auto kept = m_reminderChoices.constFind(kind);
    if (kept != m_reminderChoices.cend() && kept->cutOff == cutOff) {
        return kept->reminders;
    }
    ReminderChoice choice { cutOff,
                            CalendarSelection::visibleReminders(kind, m_reminders, m_dueKeys, now, zone) };
    return m_reminderChoices.insert(kind, std::move(choice))->reminders;
}

void CalendarFeed::publishEvents(CalendarSchedule read, qsizetype inWeek, qint64 now, const QString &message)
{
    // Whatever is over at now ended before it, so it started before the week's end too.
    const qsizetype over = read.overAt(now);
    // The same read cut at the same places shows the same events. The events over at an instant
    // are the same as at another one when as many are over.
    if (message == m_calendarMessage && read.events.isSharedWith(m_read.events) && inWeek == m_inWeek
        && over == m_over) {
        return;
    }
    QList<CalendarEvent> events;
    if (inWeek == read.events.size() && over == 0) {
        events = read.events;
    } else {
        events.reserve(std::max<qsizetype>(inWeek - over, 0));
        for (qsizetype i = 0; i < inWeek; ++i) {
            if (read.ends.at(i) > now) {
                events.append(read.events.at(i));
            }
        }
    }
    m_read = std::move(read);
    m_inWeek = inWeek;
    m_over = over;
    // Events that differ mostly differ early on: a new read that shows the same costs a full look.
    if (events == m_events && message == m_calendarMessage) {
        return;
    }
    m_events = std::move(events);
    m_calendarMessage = message;
    m_meetingEvents.reset();
    m_eventChoices.clear();
    Q_EMIT eventsChanged();
}

void CalendarFeed::publishReminders(QList<CalendarReminder> reminders, QList<qint64> dueKeys,
                                    const QString &message)
{
    // Equal reminders may fall due at other instants after a change of time zone.
    if (reminders == m_reminders && dueKeys == m_dueKeys && message == m_reminderMessage) {
        return;
    }
    m_reminders = std::move(reminders);
    m_dueKeys = std::move(dueKeys);
    m_reminderMessage = message;
    m_reminderChoices.clear();
    Q_EMIT remindersChanged();
}

void CalendarFeed::loadCalendar(const QDateTime &now)
{
    if (!hasFullAccess(m_backend, CalendarBackend::Kind::events)) {
        publishEvents({}, 0, 0, withoutAccess(m_backend, CalendarBackend::Kind::events));
        return;
    }

    // Calendar-day arithmetic, so a daylight-saving change inside the week does not move the end.
    // The read comes ordered with its instants: no event's instant is worked out here.
    const QDateTime current = now.toLocalTime();
    const QDateTime end = current.addDays(7);
    CalendarSchedule read = m_backend->schedule(current.date().startOfDay(), end);
    const qsizetype inWeek = read.startingBefore(end.toMSecsSinceEpoch());
    // An event that ended at this very instant is over; one in progress stays.
    publishEvents(std::move(read), inWeek, current.toMSecsSinceEpoch(), noUpcomingEvents);
}

void CalendarFeed::loadReminders()
{
    if (!hasFullAccess(m_backend, CalendarBackend::Kind::reminders)) {
        publishReminders({}, {}, withoutAccess(m_backend, CalendarBackend::Kind::reminders));
        return;
    }
    // The lists keep their values until the fetch completes.
    fetchReminders();
}

QCoro::Task<> CalendarFeed::fetchReminders()
{
    const QPointer<CalendarFeed> self(this);
    QList<CalendarReminder> fetched;
    try {
        QCoro::Task<QList<CalendarReminder>> fetching = m_backend->incompleteReminders();
        fetched = co_await fetching;
    } catch (const std::exception &failure) {
        // A failed fetch shows as no reminders.
        qCWarning(lcStore) << "Reminders could not be fetched:" << failure.what();
    }
    // Sorted on a worker: thousands of open tasks would hold the main thread.
    QFuture<Sorted<CalendarReminder>> sorting = BackgroundPool::run(
        [fetched = std::move(fetched)]() mutable { return sortedBy(std::move(fetched), &dueKey); });
    Sorted<CalendarReminder> sorted = co_await sorting;
    // Publish in a main-thread job of its own, also when the fetch was done before it was
    // awaited: the load that started it has returned by then.
    co_await QCoro::sleepFor(0ms);
    if (!self) {
        co_return;
    }
    // Access may have been withdrawn while the fetch ran: then nothing fetched is shown.
    if (!hasFullAccess(m_backend, CalendarBackend::Kind::reminders)) {
        publishReminders({}, {}, m_reminderMessage);
        co_return;
    }
    publishReminders(std::move(sorted.items), std::move(sorted.keys), noIncompleteReminders);
}

void CalendarFeed::requestAccess(CalendarBackend::Kind kind)
{
    ask(kind);
}

QCoro::Task<> CalendarFeed::ask(CalendarBackend::Kind kind)
{
    const QPointer<CalendarFeed> self(this);
    if (m_backend) {
        try {
            QCoro::Task<bool> asking = m_backend->requestAccess(kind);
            co_await asking;
        } catch (const std::exception &failure) {
            if (self) {
                Q_EMIT self->failed(QString::fromUtf8(failure.what()));
            }
            co_return;
        }
    }
    if (self) {
        Q_EMIT self->accessAnswered(kind);
    }
}

void CalendarFeed::completeReminder(const CalendarReminder &reminder)
{
    if (!m_backend) {
        return;
    }
    // A copy: the argument may be an entry of the list that changes below.
    CalendarReminder completed = reminder;
    completed.completed = true;
    saveCompleted(std::move(completed));
}

QCoro::Task<> CalendarFeed::saveCompleted(CalendarReminder completed)
{
    const QPointer<CalendarFeed> self(this);
    try {
        QCoro::Task<> saving = m_backend->saveReminder(completed);
        co_await saving;
    } catch (const std::exception &failure) {
        // The listed reminder was never marked, so it stays incomplete; no reload.
        if (self) {
            Q_EMIT self->failed(QString::fromUtf8(failure.what()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    // Shown done until the reload, which drops it, completes.
    bool marked = false;
    for (CalendarReminder &listed : m_reminders) {
        if (listed.identifier == completed.identifier && !listed.completed) {
            listed.completed = true;
            marked = true;
        }
    }
    if (marked) {
        m_reminderChoices.clear();
        Q_EMIT remindersChanged();
    }
    loadReminders();
}
