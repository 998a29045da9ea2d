#pragma once

#include "platform/CalendarBackend.h"
#include "platform/NotesSource.h"

#include <QtPlugin>
#include <memory>

// What the calendar module offers: the desktop's calendar store and its memo lists, whose client
// libraries only that module links.
class CalendarModule
{
public:
    virtual ~CalendarModule() = default;

    // A backend that starts reaching the calendar service at once.
    virtual std::unique_ptr<CalendarBackend> createBackend() = 0;
    // The memo lists of the same service, read on whichever thread calls.
    virtual std::unique_ptr<NotesSource> createNotes() = 0;
};

#define CalendarModule_iid "com.brackenfold.Halvorn.CalendarModule/2"
Q_DECLARE_INTERFACE(CalendarModule, CalendarModule_iid)
