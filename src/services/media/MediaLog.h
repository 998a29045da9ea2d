#pragma once

#include <QLoggingCategory>

// Failures of now playing that are caught and dropped are logged here.
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
