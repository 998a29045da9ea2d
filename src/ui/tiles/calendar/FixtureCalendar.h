#pragma once

#include "platform/CalendarBackend.h"

// A calendar of made-up events around one instant, for the rendering check: something under
// way, a meeting with a link later today, an evening event, an all-day event tomorrow and one
// two days on; reminders of two lists, one of them overdue, two more due later today and one in
// three days. Full access, nothing is ever written.
class FixtureCalendar : public CalendarBackend
{
    Q_OBJECT

public:
    explicit FixtureCalendar(const QDateTime &now, QObject *parent = nullptr);

    Access access(Kind kind) const override;
    QCoro::Task<bool> requestAccess(Kind kind) override;
    QList<CalendarEvent> events(const QDateTime &start, const QDateTime &end) override;
    QCoro::Task<QList<CalendarReminder>> incompleteReminders() override;
    QCoro::Task<> saveReminder(CalendarReminder reminder) override;

private:
    QList<CalendarEvent> m_events;
    QList<CalendarReminder> m_reminders;
};
