#pragma once

#include "platform/CalendarBackend.h"

#include <memory>

// The desktop's calendar store as the program uses it: started only while a view shows events
// or reminders. The calendar module, and with it the calendar service's client libraries, is
// loaded the first time it is needed; the connection to the service ends when the last view
// goes, and nothing is read meanwhile (no access). Main thread only.
class DesktopCalendar : public CalendarBackend
{
    Q_OBJECT

public:
    explicit DesktopCalendar(QObject *parent = nullptr);
    ~DesktopCalendar() override;

    void setNeeded(bool needed) override;
    // Whether the calendar service is being reached now.
    bool isStarted() const { return m_backend != nullptr; }

    Access access(Kind kind) const override;
    // Starts the store when it is not running; throws a DomainError when the calendar module
    // cannot be loaded.
    QCoro::Task<bool> requestAccess(Kind kind) override;
    QList<CalendarEvent> events(const QDateTime &start, const QDateTime &end) override;
    CalendarSchedule schedule(const QDateTime &start, const QDateTime &end) override;
    QCoro::Task<QList<CalendarReminder>> incompleteReminders() override;
    QCoro::Task<> saveReminder(CalendarReminder reminder) override;

private:
    bool start();
    void stop();

    std::unique_ptr<CalendarBackend> m_backend;
};
