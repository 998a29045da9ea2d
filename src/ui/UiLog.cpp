/*
 * Defines the logging categories under one shared "halvorn.ui" prefix, so a single filter rule can
 * cover them.
 */
#include "ui/UiLog.h"

Q_LOGGING_CATEGORY(lcShell, "halvorn.ui.shell")
Q_LOGGING_CATEGORY(lcTiles, "halvorn.ui.tiles")
Q_LOGGING_CATEGORY(lcDiagnostics, "halvorn.ui.diagnostics")
Q_LOGGING_CATEGORY(lcTheme, "halvorn.ui.theme")
