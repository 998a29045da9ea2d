#pragma once

#include <QLoggingCategory>

// The status item, the hot keys and the shell's windows.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
