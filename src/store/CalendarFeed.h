#pragma once

#include "platform/CalendarBackend.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

// The events of the coming week and the incomplete reminders the calendar widgets show, with
// the line to show when there are none. Changes are announced only when what is shown changed,
// so the reloads of every minute cost the views nothing. Main thread only.
class CalendarFeed : public QObject
{
    Q_OBJECT

public:
    // Without a backend the feed only ever shows the access hints.
    explicit CalendarFeed(CalendarBackend *backend, QObject *parent = nullptr);

    CalendarBackend *backend() const { return m_backend; }
    const QList<CalendarEvent> &events() const { return m_events; }
    const QList<CalendarReminder> &reminders() const { return m_reminders; }
    const QString &calendarMessage() const { return m_calendarMessage; }
    const QString &reminderMessage() const { return m_reminderMessage; }

    // Starts the desktop's calendar store while a calendar or reminders widget is shown among
    // these families, and lets it go when the last one goes.
    void setShownFamilies(const QSet<QString> &families);

    // Events from local midnight of `now`'s day to the same clock time a week on, the ones
    // over at `now` left out, soonest first; without full access none and the hint.
    void loadCalendar(const QDateTime &now);
    // Fetches the incomplete reminders; they arrive later, soonest due first.
    void loadReminders();
    // Asks for access to events or reminders; accessAnswered follows, or failed.
    void requestAccess(CalendarBackend::Kind kind);
    // Marks the reminder done in the backend and reloads; a refusal is reported by failed and
    // leaves the reminder as it was.
    void completeReminder(const CalendarReminder &reminder);

Q_SIGNALS:
    void eventsChanged();
    void remindersChanged();
    // The request for access was answered; whatever it allows can be loaded now.
    void accessAnswered(CalendarBackend::Kind kind);
    void failed(const QString &message);

private:
    void publishEvents(QList<CalendarEvent> events, const QString &message);
    void publishReminders(QList<CalendarReminder> reminders, const QString &message);
    QCoro::Task<> ask(CalendarBackend::Kind kind);
    QCoro::Task<> fetchReminders();

    QPointer<CalendarBackend> m_backend;
    QList<CalendarEvent> m_events;
    QList<CalendarReminder> m_reminders;
    QString m_calendarMessage;
    QString m_reminderMessage;
};
