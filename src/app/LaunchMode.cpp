/*
 * Sorts the command line into one launch mode, and that mode into the window system it needs; both
 * steps depend on their argument alone.
 */
#include "app/LaunchMode.h"

LaunchMode selectLaunchMode(const CommandLine &commandLine)
{
    const auto has = [&commandLine](const char *name) { return commandLine.has(QLatin1String(name)); };
    // The order of these tests is the precedence: `--snapshot --restore-dock` yields snapshot, and
    // the dock is not restored.
    if (has("--claude-hook")) {
        return LaunchMode::claudeHook;
    }
    if (has("--network-diagnose")) {
        return LaunchMode::networkDiagnose;
    }
    if (has("--diagnose")) {
        return LaunchMode::diagnose;
    }
    if (has("--snapshot")) {
        return LaunchMode::snapshot;
    }
    if (has("--command-bar-latency")) {
        return LaunchMode::commandBarLatency;
    }
    // The fixture switch counts only with a path after it.
    if (commandLine.value(QStringLiteral("--write-fixture-config"))) {
        return LaunchMode::writeFixtureConfig;
    }
    if (has("--restore-dock")) {
        return LaunchMode::restoreDock;
    }
    // A bare `--write-fixture-config` without `--restore-dock` also ends here.
    return LaunchMode::run;
}

WindowSystem windowSystemOf(LaunchMode mode)
{
    // Without a default label, compilers can warn when a new mode is not listed; unlisted, it
    // would get x11.
    switch (mode) {
    case LaunchMode::claudeHook:
    case LaunchMode::networkDiagnose:
    case LaunchMode::commandBarLatency:
    case LaunchMode::writeFixtureConfig:
    case LaunchMode::restoreDock:
        return WindowSystem::none;
    case LaunchMode::diagnose:
    case LaunchMode::snapshot:
        return WindowSystem::offscreen;
    case LaunchMode::run:
        break;
    }
    return WindowSystem::x11;
}
