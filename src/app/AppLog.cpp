/*
 * Defines the lcApp logging category, switched by the name halvorn.app.
 */
#include "app/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "halvorn.app")
