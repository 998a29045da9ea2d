#pragma once

#include <QLoggingCategory>

// The store's logging category: errors the store and the services it owns catch and drop.
Q_DECLARE_LOGGING_CATEGORY(lcStore)
