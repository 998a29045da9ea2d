/*
 * Defines the shell's log category, which logging rules address as halvorn.shell.
 */
#include "ui/shell/ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "halvorn.shell")
