#pragma once

#include <QLatin1StringView>

// Keys of a widget's options that more than one part of the program reads or writes.
namespace WidgetOption {

// Files, folders and apps.
inline constexpr QLatin1StringView path { "path" };
inline constexpr QLatin1StringView paths { "paths" };
// A workflow's steps, one a line.
inline constexpr QLatin1StringView steps { "steps" };
// Where a connected widget's value comes from.
inline constexpr QLatin1StringView connectionMode { "connectionMode" };
inline constexpr QLatin1StringView endpoint { "endpoint" };
inline constexpr QLatin1StringView city { "city" };
inline constexpr QLatin1StringView weatherLocation { "weatherLocation" };
// Timers and routines: instants and durations in seconds.
inline constexpr QLatin1StringView started { "started" };
inline constexpr QLatin1StringView elapsed { "elapsed" };
inline constexpr QLatin1StringView deadline { "deadline" };
inline constexpr QLatin1StringView remaining { "remaining" };
inline constexpr QLatin1StringView phase { "phase" };
inline constexpr QLatin1StringView sessions { "sessions" };
inline constexpr QLatin1StringView remind { "remind" };
inline constexpr QLatin1StringView interval { "interval" };
inline constexpr QLatin1StringView lastReminder { "lastReminder" };
// Water.
inline constexpr QLatin1StringView glasses { "glasses" };
inline constexpr QLatin1StringView day { "day" };
// Wallpaper: the pictures one a line, the display ("all" or a display's identifier), the
// picture last set and when (seconds since 1970), rotation on ("true") and its minutes.
inline constexpr QLatin1StringView wallpapers { "wallpapers" };
inline constexpr QLatin1StringView wallpaperDisplay { "wallpaperDisplay" };
inline constexpr QLatin1StringView currentWallpaper { "currentWallpaper" };
inline constexpr QLatin1StringView lastWallpaperChange { "lastWallpaperChange" };
inline constexpr QLatin1StringView cycleWallpaper { "cycleWallpaper" };
inline constexpr QLatin1StringView wallpaperInterval { "wallpaperInterval" };

} // namespace WidgetOption

// Values of "connectionMode" that name a local reader rather than a service.
namespace ConnectionMode {

inline constexpr QLatin1StringView native { "native" };
inline constexpr QLatin1StringView codexLocal { "codexLocal" };
inline constexpr QLatin1StringView perplexitySession { "perplexitySession" };
inline constexpr QLatin1StringView geminiHistory { "geminiHistory" };
inline constexpr QLatin1StringView claudeActivity { "claudeActivity" };

} // namespace ConnectionMode
