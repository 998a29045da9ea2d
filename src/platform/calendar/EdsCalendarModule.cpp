#include "platform/calendar/EdsCalendarModule.h"

#include "platform/calendar/EdsCalendarBackend.h"

std::unique_ptr<CalendarBackend> EdsCalendarModule::createBackend()
{
    return std::make_unique<EdsCalendarBackend>();
}
