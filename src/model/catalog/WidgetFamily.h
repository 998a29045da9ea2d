/*
 * Defines the family names as compile-time Latin-1 views, to be compared with the family field of
 * a WidgetDefinition. The views own no memory and point at string literals, so they stay valid for
 * the whole run and can be compared with a QString without building another one. Comparison is
 * exact and case-sensitive, so changing a text here breaks the match with definitions that still
 * carry the old one.
 */
#pragma once

#include <QLatin1StringView>

// The families of the widget catalog, as the catalog names them. Code that switches on a
// widget's family compares against these, never against a literal.
namespace WidgetFamily {

inline constexpr QLatin1StringView clock { "clock" };
// The same text is also a kind id in the widget groups, as are "timer", "clipboard" and
// "wallpaper". Family and kind are separate fields, so a match on one says nothing about the
// other.
inline constexpr QLatin1StringView calendar { "calendar" };
inline constexpr QLatin1StringView progress { "progress" };
inline constexpr QLatin1StringView reminders { "reminders" };
inline constexpr QLatin1StringView timer { "timer" };
inline constexpr QLatin1StringView todos { "todos" };
// Distinct from notes below: equality covers the whole text, so neither value matches the other.
inline constexpr QLatin1StringView nativeNotes { "nativeNotes" };
inline constexpr QLatin1StringView notes { "notes" };
inline constexpr QLatin1StringView contacts { "contacts" };
inline constexpr QLatin1StringView water { "water" };
inline constexpr QLatin1StringView habit { "habit" };
inline constexpr QLatin1StringView metric { "metric" };
inline constexpr QLatin1StringView windows { "windows" };
inline constexpr QLatin1StringView apps { "apps" };
inline constexpr QLatin1StringView launcher { "launcher" };
inline constexpr QLatin1StringView files { "files" };
inline constexpr QLatin1StringView bookmarks { "bookmarks" };
inline constexpr QLatin1StringView search { "search" };
inline constexpr QLatin1StringView clipboard { "clipboard" };
inline constexpr QLatin1StringView calculator { "calculator" };
inline constexpr QLatin1StringView converter { "converter" };
inline constexpr QLatin1StringView color { "color" };
inline constexpr QLatin1StringView emoji { "emoji" };
inline constexpr QLatin1StringView screenshot { "screenshot" };
inline constexpr QLatin1StringView voice { "voice" };
inline constexpr QLatin1StringView toggles { "toggles" };
inline constexpr QLatin1StringView sounds { "sounds" };
inline constexpr QLatin1StringView keyboardCleaner { "keyboardCleaner" };
inline constexpr QLatin1StringView accessoryBattery { "accessoryBattery" };
inline constexpr QLatin1StringView temperature { "temperature" };
inline constexpr QLatin1StringView audio { "audio" };
inline constexpr QLatin1StringView music { "music" };
inline constexpr QLatin1StringView photos { "photos" };
inline constexpr QLatin1StringView wallpaper { "wallpaper" };
inline constexpr QLatin1StringView airdrop { "airdrop" };
inline constexpr QLatin1StringView workflow { "workflow" };
inline constexpr QLatin1StringView weather { "weather" };
inline constexpr QLatin1StringView integration { "integration" };
inline constexpr QLatin1StringView studio { "studio" };
inline constexpr QLatin1StringView mail { "mail" };
inline constexpr QLatin1StringView separator { "separator" };
inline constexpr QLatin1StringView space { "space" };
inline constexpr QLatin1StringView processes { "processes" };
// Spelled like the kind id appVolume, and a separate family from audio.
inline constexpr QLatin1StringView appVolume { "appVolume" };

} // namespace WidgetFamily
