#pragma once

#include <QLoggingCategory>

// The platform layer's logging categories. Failures of the desktop facilities that are caught
// and dropped are logged on the facility's own category, the rest on halvorn.platform.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
// The calendar service's calendars and reminders lists.
Q_DECLARE_LOGGING_CATEGORY(lcCalendar)
// The X server connection and the facilities on it (hot keys, pointer, windows, running apps).
Q_DECLARE_LOGGING_CATEGORY(lcX11)
