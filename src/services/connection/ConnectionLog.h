#pragma once

#include <QLoggingCategory>

// Failures of the service connections that are caught and dropped are logged here; never a
// credential, a token or an address that carries one.
Q_DECLARE_LOGGING_CATEGORY(lcConnection)
