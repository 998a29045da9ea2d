/*
 * Defines the logging categories under one common prefix, so that a logging rule can switch one or
 * all of them.
 */
#include "services/ServicesLog.h"

Q_LOGGING_CATEGORY(lcHandover, "halvorn.services.handover")
Q_LOGGING_CATEGORY(lcConnection, "halvorn.services.connection")
Q_LOGGING_CATEGORY(lcIcons, "halvorn.services.icons")
Q_LOGGING_CATEGORY(lcClipboard, "halvorn.services.clipboard")
Q_LOGGING_CATEGORY(lcMedia, "halvorn.services.media")
Q_LOGGING_CATEGORY(lcUpdates, "halvorn.services.updates")
Q_LOGGING_CATEGORY(lcSystem, "halvorn.services.system")
