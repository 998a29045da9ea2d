#pragma once

#include "platform/CalendarBackend.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <optional>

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

    // The events and reminders a widget of the kind shows at now, days taken in the zone. Each
    // kind's choice is kept until the lists change or the time passes what it depended on, so the
    // tiles drawn every minute and the panels do not search every invitation for its link again.
    QList<CalendarEvent> visibleEvents(const QString &kind, const QDateTime &now,
                                       const QTimeZone &zone) const;
    QList<CalendarReminder> visibleReminders(const QString &kind, const QDateTime &now,
                                             const QTimeZone &zone) const;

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
    // Marks the reminder done in the backend without waiting for it; once saved, it is shown
    // done and the reminders reload. A refusal is reported by failed and leaves the reminder as
    // it was.
    void completeReminder(const CalendarReminder &reminder);

Q_SIGNALS:
    void eventsChanged();
    void remindersChanged();
    // The request for access was answered; whatever it allows can be loaded now.
    void accessAnswered(CalendarBackend::Kind kind);
    void failed(const QString &message);

private:
    struct EventChoice
    {
        QDateTime madeAt;
        // None: the choice holds whatever the time.
        std::optional<QDateTime> until;
        QByteArray zone;
        QList<CalendarEvent> events;
    };
    struct ReminderChoice
    {
        QDateTime cutOff;
        QList<CalendarReminder> reminders;
    };

    // The events with an online-meeting link, found once per list.
    const QList<CalendarEvent> &meetingEvents() const;
    // Shows the events of the read that start before the week's end (the first inWeek), but for
    // those over at now (milliseconds since 1970).
    void publishEvents(CalendarSchedule read, qsizetype inWeek, qint64 now, const QString &message);
    void publishReminders(QList<CalendarReminder> reminders, QList<qint64> dueKeys, const QString &message);
    QCoro::Task<> ask(CalendarBackend::Kind kind);
    QCoro::Task<> fetchReminders();
    QCoro::Task<> saveCompleted(CalendarReminder completed);

    QPointer<CalendarBackend> m_backend;
    QList<CalendarEvent> m_events;
    // The backend's read the events were taken from, and where it was cut: the week's events
    // and the number over.
    CalendarSchedule m_read;
    qsizetype m_inWeek = 0;
    qsizetype m_over = 0;
    QList<CalendarReminder> m_reminders;
    // The reminders' due instants in milliseconds since 1970, in their order (the largest number
    // for none), worked out where they were sorted.
    QList<qint64> m_dueKeys;
    QString m_calendarMessage;
    QString m_reminderMessage;
    mutable std::optional<QList<CalendarEvent>> m_meetingEvents;
    mutable QHash<QString, EventChoice> m_eventChoices;
    mutable QHash<QString, ReminderChoice> m_reminderChoices;
};
