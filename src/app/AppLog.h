#pragma once

#include <QLoggingCategory>

// The process entry's logging category: problems of the entry and the single-instance check that
// end nowhere else.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
