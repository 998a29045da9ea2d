/*
 * Gives the connection code's logging category its one definition and its filter name.
 */
#include "services/connection/ConnectionLog.h"

Q_LOGGING_CATEGORY(lcConnection, "halvorn.connection")
