/*
 * Defines the logging category lcDock, which logging rules address as "halvorn.dock".
 */
#include "services/handover/DockLog.h"

Q_LOGGING_CATEGORY(lcDock, "halvorn.dock")
