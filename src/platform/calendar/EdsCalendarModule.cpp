/*
 * Hands out a new, independent backend or notes source per call, owned by the caller.
 */
#include "platform/calendar/EdsCalendarModule.h"

#include "platform/calendar/EdsCalendarBackend.h"
#include "platform/calendar/EdsNotesSource.h"

std::unique_ptr<CalendarBackend> EdsCalendarModule::createBackend()
{
    return std::make_unique<EdsCalendarBackend>();
}

std::unique_ptr<NotesSource> EdsCalendarModule::createNotes()
{
    return std::make_unique<EdsNotesSource>();
}
