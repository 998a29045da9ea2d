#pragma once

#include "platform/calendar/CalendarModule.h"

#include <QObject>

// The calendar module: evolution-data-server's calendars, task lists and memo lists.
class EdsCalendarModule : public QObject, public CalendarModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CalendarModule_iid)
    Q_INTERFACES(CalendarModule)

public:
    std::unique_ptr<CalendarBackend> createBackend() override;
    std::unique_ptr<NotesSource> createNotes() override;
};
