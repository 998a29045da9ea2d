#pragma once

#include <QString>

// Writes the configuration that scripted runs start from. Returns the process exit status:
// 0 when written, 1 after a "could not write" line on standard error.
int writeFixtureConfig(const QString &path);
