/*
 * Defines lcModel, whose messages Qt's logging rules filter by category name.
 */
#include "model/ModelLog.h"

Q_LOGGING_CATEGORY(lcModel, "halvorn.model")
