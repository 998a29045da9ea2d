#pragma once

#include <QLoggingCategory>

// The user interface's logging categories, one per area that logs.
// The status item, the hot keys and the shell's windows.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
// The tiles and their panels.
Q_DECLARE_LOGGING_CATEGORY(lcTiles)
// The unattended modes' reports and renders.
Q_DECLARE_LOGGING_CATEGORY(lcDiagnostics)
// The design system: its fonts, colours and symbols.
Q_DECLARE_LOGGING_CATEGORY(lcTheme)
