/*
 * Gives the platform's logging categories their definitions and their filter names.
 */
#include "platform/PlatformLog.h"

Q_LOGGING_CATEGORY(lcPlatform, "halvorn.platform")
Q_LOGGING_CATEGORY(lcCalendar, "halvorn.platform.calendar")
Q_LOGGING_CATEGORY(lcX11, "halvorn.platform.x11")
