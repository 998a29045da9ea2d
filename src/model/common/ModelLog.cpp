/*
 * Gives lcModel its single definition, filtered at run time as "halvorn.model".
 */
#include "model/common/ModelLog.h"

Q_LOGGING_CATEGORY(lcModel, "halvorn.model")
