#pragma once

#include <QLoggingCategory>

// Errors the store and its services catch and drop are logged here.
Q_DECLARE_LOGGING_CATEGORY(lcStore)
