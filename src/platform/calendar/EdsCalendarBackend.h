#pragma once

#include "platform/CalendarBackend.h"

#include <QDateTime>
#include <QFuture>
#include <memory>
#include <utility>

typedef struct _GCancellable GCancellable;

// The desktop's calendar store: evolution-data-server, with every enabled calendar and task
// list of its source registry. Access is full once the registry has answered with its sources,
// and unreachable while there is no calendar service on the bus to give them or it stays
// silent for `connectBound`; where the registry's settings schema is not installed it is never
// made, and access is notInstalled. The registry is reached asynchronously at creation, so a
// missing or stuck service never blocks the interface; an answer that comes late still counts.
// Calendars are opened with the service's asynchronous calls, whose answers arrive on the main
// thread through the GLib main loop that Qt runs; each calendar's events are read, and recurring
// ones expanded, on a thread of its own, and the read ordered and compared with the last on a
// worker: `schedule()` answers at once with what the last read found, the same shared lists for
// as long as the reads find the same, and `changed()` is announced when a newer read finds
// otherwise. Reminders are read, and
// made from the tasks, on a GLib worker thread, however many there are. Saving a reminder
// is asynchronous too, and gives up as unanswered when the service is silent for ten seconds.
// When the service leaves the bus (its processes ended) its connection is dropped: it is
// unreachable until its registry is on the bus again, found again when it comes back or when
// asking for access starts it. A calendar whose own process ended is opened afresh at the next
// read, which is announced `reopenDelay` after its end.
class EdsCalendarBackend : public CalendarBackend
{
    Q_OBJECT

public:
    // How long the registry may take to answer before the service counts as unreachable.
    static constexpr int connectBound = 10'000;
    // How long after a calendar's process ended its reading afresh is announced.
    static constexpr int reopenDelay = 2'000;

    explicit EdsCalendarBackend(QObject *parent = nullptr);
    ~EdsCalendarBackend() override;

    Access access(Kind kind) const override;
    // There is no prompt to show: asking tries the registry again when it did not answer.
    QCoro::Task<bool> requestAccess(Kind kind) override;
    QList<CalendarEvent> events(const QDateTime &start, const QDateTime &end) override;
    CalendarSchedule schedule(const QDateTime &start, const QDateTime &end) override;
    QCoro::Task<QList<CalendarReminder>> incompleteReminders() override;
    QCoro::Task<> saveReminder(CalendarReminder reminder) override;

private:
    class Registry;
    class Service;

    QFuture<std::shared_ptr<Registry>> connectRegistry();
    QCoro::Task<bool> awaitRegistry(QFuture<std::shared_ptr<Registry>> connecting);
    void adopt(const std::shared_ptr<Registry> &answer);
    void announceChange();
    QCoro::Task<> readEvents();
    // The registry's name is owned, or left the bus.
    void ownerChanged(bool owned);
    // The service left the bus: what it answered goes with it.
    void lost();

    using Window = std::pair<QDateTime, QDateTime>;

    GCancellable *m_cancellable = nullptr;
    std::shared_ptr<Service> m_service;
    QFuture<std::shared_ptr<Registry>> m_connecting;
    Access m_access = Access::notDetermined;
    bool m_changePending = false;
    // The watch of the registry's name on the bus.
    unsigned m_watch = 0;
    // The events of the last finished read, of the window it read; the window last asked for.
    CalendarSchedule m_schedule;
    Window m_read;
    Window m_wanted;
    bool m_reading = false;
    // The service told of a change since the last read began.
    bool m_eventsStale = true;
};
