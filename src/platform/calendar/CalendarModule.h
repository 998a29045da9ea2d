#pragma once

#include "platform/CalendarBackend.h"

#include <QtPlugin>
#include <memory>

// What the calendar module offers: the desktop's calendar store, whose client libraries only
// that module links.
class CalendarModule
{
public:
    virtual ~CalendarModule() = default;

    // A backend that starts reaching the calendar service at once.
    virtual std::unique_ptr<CalendarBackend> createBackend() = 0;
};

#define CalendarModule_iid "com.brackenfold.Halvorn.CalendarModule/1"
Q_DECLARE_INTERFACE(CalendarModule, CalendarModule_iid)
