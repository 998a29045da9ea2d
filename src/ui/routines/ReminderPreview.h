#pragma once

#include "model/configuration/DockWidget.h"
#include "platform/CalendarBackend.h"
#include "ui/tiles/simple/BasicTile.h"

#include <QDateTime>
#include <QList>

// The tile of the reminders widgets: the reminders it is given relative to the instant, or
// "Enable access" when reminders are not authorised. Until the list is drawn, it shows the
// kind's symbol over the widget's title or name.
class ReminderPreview : public BasicTile
{
    Q_OBJECT

public:
    ReminderPreview(const DockWidget &widget, QList<CalendarReminder> reminders, QDateTime date,
                    bool authorized, QObject *parent = nullptr);

    const QList<CalendarReminder> &reminders() const { return m_reminders; }
    const QDateTime &date() const { return m_date; }
    bool isAuthorized() const { return m_authorized; }

private:
    QList<CalendarReminder> m_reminders;
    QDateTime m_date;
    bool m_authorized;
};
