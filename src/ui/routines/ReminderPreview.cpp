#include "ui/routines/ReminderPreview.h"

#include "model/catalog/Catalog.h"

ReminderPreview::ReminderPreview(const DockWidget &widget, QList<CalendarReminder> reminders, QDateTime date,
                                 bool authorized, QObject *parent)
    : BasicTile(widget.title.isEmpty() ? Catalog::find(widget.kind).name : widget.title,
                Catalog::find(widget.kind).symbol, ThemeColor::hue(ThemeColor::Hue::cyan), parent)
    , m_reminders(std::move(reminders))
    , m_date(std::move(date))
    , m_authorized(authorized)
{
}
