#pragma once

#include <QLoggingCategory>

// Problems of the process entry and the single-instance check that end nowhere else.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
