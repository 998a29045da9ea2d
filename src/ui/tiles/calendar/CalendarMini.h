#pragma once

#include "model/faces/CalendarFace.h"
#include "platform/CalendarBackend.h"
#include "platform/ColorSchemePreference.h"

#include <QDateTime>
#include <QList>
#include <QRectF>

class QPainter;

// The inside of a calendar tile: a week strip, a short agenda, today's overview or the next
// event beside a date badge, chosen by kind, drawn from the events the tile hands it and the
// number of open to-dos. Days are those of the system's current zone.
class CalendarMini
{
public:
    CalendarMini(QString kind, QDateTime date, QList<CalendarEvent> events, qsizetype tasks);

    CalendarFace face() const;
    // The texts the face shows, in drawing order (the week strip's as weekday and day pairs).
    QStringList texts() const;
    // The days of the week strip that an event starts on, by cell.
    QList<bool> markedDays() const;

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    QList<QDateTime> stripDays() const;

    QString m_kind;
    QDateTime m_date;
    QList<CalendarEvent> m_events;
    qsizetype m_tasks;
};
