/*
 * Defines the logging category "halvorn.dock", which code reaches through lcDock.
 */
#include "dock/DockLog.h"

Q_LOGGING_CATEGORY(lcDock, "halvorn.dock")
