#pragma once

#include <QLoggingCategory>

// Failures of the desktop facilities that are caught and dropped are logged here.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
