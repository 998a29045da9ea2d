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

// What a mode needs of the window system, which decides the application object it gets.
enum class WindowSystem
{
    // Shows nothing: no connection to any display.
    none,
    // Draws only into images: the offscreen platform, whatever display there is.
    offscreen,
    // The dock itself, which places its windows on the screen: only X11 lets it, so under
    // Wayland it runs through XWayland.
    x11,
};

WindowSystem windowSystemOf(LaunchMode mode);
