#pragma once

#include <QLatin1StringView>

// Keys of a widget's options. Code that reads or writes an option names it through these, never
// through a literal.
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
// A generic endpoint's figure: the dotted path into the answer, the text around it, the subtitle.
inline constexpr QLatin1StringView field { "field" };
inline constexpr QLatin1StringView prefix { "prefix" };
inline constexpr QLatin1StringView suffix { "suffix" };
inline constexpr QLatin1StringView metricLabel { "metricLabel" };
// The options of the connected services and their web page.
inline constexpr QLatin1StringView dashboard { "dashboard" };
inline constexpr QLatin1StringView username { "username" };
inline constexpr QLatin1StringView repository { "repository" };
inline constexpr QLatin1StringView projectRef { "projectRef" };
inline constexpr QLatin1StringView site { "site" };
inline constexpr QLatin1StringView currency { "currency" };
inline constexpr QLatin1StringView coin { "coin" };
inline constexpr QLatin1StringView region { "region" };
// The local usage readers: the activity folder and the command-line program.
inline constexpr QLatin1StringView historyDirectory { "historyDirectory" };
inline constexpr QLatin1StringView codexExecutable { "codexExecutable" };
// Which local history a Gemini usage widget reads (HistorySource).
inline constexpr QLatin1StringView historySource { "historySource" };
// What installing the Claude activity hooks changed, so that removing them finds the same
// command: the settings file and the executable path put into the hooks.
inline constexpr QLatin1StringView claudeSettings { "claudeSettings" };
inline constexpr QLatin1StringView claudeHookExecutable { "claudeHookExecutable" };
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
inline constexpr QLatin1StringView minutes { "minutes" };
// A pomodoro's break lengths in minutes and its focus phases before a long break.
inline constexpr QLatin1StringView shortBreak { "shortBreak" };
inline constexpr QLatin1StringView longBreak { "longBreak" };
inline constexpr QLatin1StringView cycleLength { "cycleLength" };
inline constexpr QLatin1StringView autoContinue { "autoContinue" };
inline constexpr QLatin1StringView standingMinutes { "standingMinutes" };
// Water and habits.
inline constexpr QLatin1StringView glasses { "glasses" };
inline constexpr QLatin1StringView goal { "goal" };
inline constexpr QLatin1StringView day { "day" };
inline constexpr QLatin1StringView habit { "habit" };
inline constexpr QLatin1StringView history { "history" };
inline constexpr QLatin1StringView completedDays { "completedDays" };
// Clocks: an IANA zone, its label, and a world clock's zones one a line.
inline constexpr QLatin1StringView timezone { "timezone" };
inline constexpr QLatin1StringView zoneLabel { "zoneLabel" };
inline constexpr QLatin1StringView zones { "zones" };
// What notes, colours, emoji, bookmarks and quotes show.
inline constexpr QLatin1StringView text { "text" };
inline constexpr QLatin1StringView hex { "hex" };
inline constexpr QLatin1StringView emoji { "emoji" };
inline constexpr QLatin1StringView urls { "urls" };
inline constexpr QLatin1StringView symbol { "symbol" };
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

// Values of "historySource": where a Gemini usage widget reads its tokens.
namespace HistorySource {

inline constexpr QLatin1StringView geminiCLI { "geminiCLI" };
inline constexpr QLatin1StringView openCode { "openCode" };
inline constexpr QLatin1StringView hermes { "hermes" };

} // namespace HistorySource
