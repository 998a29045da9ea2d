#pragma once

#include <QLoggingCategory>

// Failures of the dock's hand-over and pictures that are caught and dropped are logged here.
Q_DECLARE_LOGGING_CATEGORY(lcDock)
