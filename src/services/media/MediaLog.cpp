/*
 * Holds the single definition behind the logging category the header declares.
 */
#include "services/media/MediaLog.h"

Q_LOGGING_CATEGORY(lcMedia, "halvorn.media")
