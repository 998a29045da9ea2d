#pragma once

#include "model/configuration/DockWidget.h"
#include "platform/CalendarBackend.h"
#include "ui/tiles/host/TileView.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The tile of the reminders widgets: an orange caption for the kind with the number of
// reminders it was given, then the first one or two of them, each marked "Overdue" once its due
// time has passed, and under the next reminder the name of its list. With nothing to show it
// says "All caught up", "Enable access" while reminders cannot be read, or "Couldn't be reached"
// while the calendar service does not answer. It reads its instant only when it draws, so the
// tile clock's next minute only moves it on; the next day makes it afresh.
class ReminderPreview : public TileView
{
    Q_OBJECT

public:
    ReminderPreview(const DockWidget &widget, QList<CalendarReminder> reminders, QDateTime date,
                    bool authorized, bool reachable, QObject *parent = nullptr);

    const QList<CalendarReminder> &reminders() const { return m_reminders; }
    const QDateTime &date() const { return m_date; }
    bool isAuthorized() const { return m_authorized; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;
    bool advance(const QDateTime &date) override;

private:
    struct Row
    {
        QString title;
        QString list;
        std::optional<QDate> dueDate;
        std::optional<QTime> dueTime;
    };

    QString m_kind;
    QList<CalendarReminder> m_reminders;
    QDateTime m_date;
    bool m_authorized;
    bool m_reachable;
    // The rows drawn, their texts made one line once.
    QList<Row> m_rows;
};
