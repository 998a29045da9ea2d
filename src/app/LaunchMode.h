#pragma once

#include "app/CommandLine.h"

// What the process does, chosen from the command line in a fixed order: the first mode whose
// switch is present wins, and later switches are not looked at.
enum class LaunchMode
{
    claudeHook,
    networkDiagnose,
    diagnose,
    snapshot,
    commandBarLatency,
    writeFixtureConfig,
    restoreDock,
    run,
};

LaunchMode selectLaunchMode(const CommandLine &commandLine);
