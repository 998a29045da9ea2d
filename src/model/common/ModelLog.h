#pragma once

#include <QLoggingCategory>

// The model layer's logging category: failures it gets past without telling its caller.
Q_DECLARE_LOGGING_CATEGORY(lcModel)
