/*
 * Builds the raw list of widget definitions from tables of C string literals. catalogBaseList()
 * feeds one BaseListBuilder table after table; the append methods fill in the columns a table
 * leaves out, convert the text to QString and add one definition per row, and take() hands the
 * list over at the end. The order of calls and of rows is the catalog's order. Names, categories
 * and widths set here are starting values that adjusted() in Catalog.cpp may replace by kind.
 */
#include "model/catalog/CatalogBaseList.h"

#include "model/catalog/WidgetFamily.h"

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace Catalog::detail {

namespace {

namespace F = WidgetFamily;

// The tables below hold only ASCII text, so plain C strings keep them compact.
QString text(const char *latin1)
{
    // Latin-1 maps each byte to one character, so ASCII comes through unchanged. A non-ASCII
    // letter in a UTF-8 source would not: "é" is two bytes and would become two characters.
    return QString::fromLatin1(latin1);
}

using WidthRule = double (*)(const QString &kind);

// Columns that every row of a table of named kinds has in common.
struct SharedColumns
{
    const char *category;
    const char *symbol;
    QLatin1StringView family;
};

// A row for a table whose kinds share category, symbol and family. `kind` becomes the definition's
// id, which lookups match exactly, so after a change of spelling here the old text gets the
// fallback definition.
struct NamedRow
{
    const char *kind;
    const char *name;
};

struct SymbolRow
{
    const char *kind;
    const char *name;
    const char *symbol;
};

// Has no symbol, family or width column: appendServices() derives the first two from the kind and
// fixes the width at 160.
struct ServiceRow
{
    const char *kind;
    const char *name;
    const char *category;
    const char *asset;
};

// A kind written out with all its values; an empty asset means no brand picture.
struct SingleRow
{
    const char *kind;
    const char *name;
    const char *category;
    const char *symbol;
    QLatin1StringView family;
    const char *asset;
    // Taken as written; no width rule runs for these rows.
    double width;
};

// Collects the definitions in the order they are appended. It does not check for duplicates: a
// kind entered twice would stay twice in the list, while the index in Catalog.cpp would answer
// with the first. Texts are copied into QStrings during each call, so nothing kept here points
// into the row tables, whose arrays end with the call expression.
class BaseListBuilder
{
public:
    // The width rule runs once per row and sees only the kind. It is a plain function pointer, so
    // a lambda passed here must capture nothing.
    void appendNamed(const SharedColumns &shared, WidthRule width, std::initializer_list<NamedRow> rows)
    {
        for (const NamedRow &row : rows) {
            append(row.kind, row.name, shared.category, shared.symbol, shared.family, "", width);
        }
    }

    void appendWithSymbols(const char *category, QLatin1StringView family, WidthRule width,
                           std::initializer_list<SymbolRow> rows)
    {
        for (const SymbolRow &row : rows) {
            append(row.kind, row.name, category, row.symbol, family, "", width);
        }
    }

    // Service readings: mail kinds draw an envelope and belong to the mail family, every other
    // kind is a generic integration.
    void appendServices(std::initializer_list<ServiceRow> rows)
    {
        for (const ServiceRow &row : rows) {
            // The test looks at the start of the kind and is case-sensitive. "mailLatest" passes
            // and gets the envelope; "gmailLatest" starts with g, so it gets the chart symbol and
            // the integration family.
            const bool mail = QLatin1StringView(row.kind).startsWith("mail"_L1);
            const char *symbol = mail ? "envelope.fill" : "chart.line.uptrend.xyaxis";
            const QLatin1StringView family = mail ? F::mail : F::integration;
            append(row.kind, row.name, row.category, symbol, family, row.asset,
                   [](const QString &) { return 160.0; });
        }
    }

    // For kinds that share too little for a table. Rows go into the list without append(), because
    // the width is already a number and there is no rule to call.
    void appendSingles(std::initializer_list<SingleRow> rows)
    {
        for (const SingleRow &row : rows) {
            // Filled by position: kind, name, category, symbol, family, asset, width. append() and
            // the fallback in Catalog::find() rely on the same order, so a field inserted into
            // WidgetDefinition affects all three.
            m_list.append({ text(row.kind), text(row.name), text(row.category), text(row.symbol),
                            QString(row.family), text(row.asset), row.width });
        }
    }

    // Moves the list out and leaves the builder's own in a moved-from state, so call it once,
    // after the last append. The std::move is needed because a returned member, unlike a local, is
    // not moved implicitly.
    QList<WidgetDefinition> take() { return std::move(m_list); }

private:
    // The first four parameters have the same type, so arguments in the wrong order still compile
    // and land in the wrong columns.
    void append(const char *kind, const char *name, const char *category, const char *symbol,
                QLatin1StringView family, const char *asset, WidthRule width)
    {
        // Converted first because the width rule takes a QString; the same string then becomes the
        // definition's id.
        const QString id = text(kind);
        const double tileWidth = width(id);
        m_list.append(
            { id, text(name), text(category), text(symbol), QString(family), text(asset), tileWidth });
    }

    QList<WidgetDefinition> m_list;
};

} // namespace

// Each call builds a new list, nothing is cached here; items() keeps the adjusted result.
QList<WidgetDefinition> catalogBaseList()
{
    BaseListBuilder builder;

    builder.appendNamed({ "Clocks", "clock.fill", F::clock },
                        [](const QString &kind) {
                            // Tests the key, not the shown name: a kind that starts with "analog"
                            // is compact, the other two must match in full. Three analog kinds,
                            // "dayNumber" and "ringClock" get 80; "digitalClock" and the other
                            // eight get 150. A new clock is wide unless it passes this test.
                            const bool compact = kind.startsWith("analog"_L1) || kind == "dayNumber"_L1
                                || kind == "ringClock"_L1;
                            return compact ? 80.0 : 150.0;
                        },
                        {
                            { "digitalClock", "Digital Clock" },
                            { "timeOnly", "Time Only" },
                            { "timeSeconds", "Time with Seconds" },
                            { "flipClock", "Flip Clock" },
                            { "pixelClock", "Pixel Clock" },
                            { "overlapClock", "Overlap Clock" },
                            { "ringClock", "Ring Clock" },
                            { "analogMinimal", "Analog Minimal" },
                            { "analogClassicLight", "Analog Classic Light" },
                            { "analogClassicDark", "Analog Classic Dark" },
                            { "worldClockCity", "World Clock" },
                            { "worldClockList", "World Clock List" },
                            { "dateOnly", "Date" },
                            { "dayNumber", "Day Number" },
                        });

    // One call carries one symbol and one family, so the calendar kinds that show progress follow
    // in a call of their own.
    builder.appendNamed({ "Calendar", "calendar", F::calendar }, [](const QString &) { return 180.0; },
                        {
                            { "calendar", "Calendar" },
                            { "calendarWeek", "Calendar Week" },
                            { "calendarSevenDays", "7 Days" },
                            { "calendarDayAgenda", "Day Agenda" },
                            { "calendarThreeEvents", "Next Three Events" },
                            { "calendarNextEvent", "Next Event" },
                            { "calendarMeeting", "Meetings" },
                            { "calendarMeetingDetail", "Meeting Details" },
                            { "calendarMeetingCompact", "Compact Meeting" },
                            { "todayOverview", "Today Overview" },
                        });

    // Still in the Calendar category, but with the progress family and 140 instead of 180,
    // although the keys also begin with "calendar": the family comes from the call, not from the
    // key.
    builder.appendNamed({ "Calendar", "chart.pie.fill", F::progress }, [](const QString &) { return 140.0; },
                        {
                            { "calendarDayProgress", "Day Progress" },
                            { "calendarMonthProgress", "Month Progress" },
                            { "calendarYearProgress", "Year Progress" },
                        });

    // Several calls add to Productivity, among them the timers, the singles and the service table.
    // The category is copied as plain text, so it must be spelled alike in each.
    builder.appendNamed({ "Productivity", "checklist", F::reminders }, [](const QString &) { return 180.0; },
                        {
                            { "remindersNext", "Next Reminder" },
                            { "remindersToday", "Today's Reminders" },
                            { "remindersAgenda", "Reminders Agenda" },
                        });

    // "posture" below and "exercise" near the end belong to the timer family too and write the
    // width 130 themselves, so a change of the rule here does not reach them.
    builder.appendWithSymbols("Productivity", F::timer, [](const QString &) { return 130.0; },
                              {
                                  { "pomodoro", "Pomodoro", "timer" },
                                  { "timer", "Timer", "hourglass" },
                                  { "stopwatch", "Stopwatch", "stopwatch.fill" },
                              });

    // Each row names its own family, so similar kinds can differ: "notesLatest" belongs to
    // nativeNotes, "scratchNote" to notes, though both start 170 wide.
    builder.appendSingles({
        { "quickTodo", "Todos", "Productivity", "checklist", F::todos, "", 180 },
        { "notesLatest", "Notes", "Productivity", "note.text", F::nativeNotes, "", 170 },
        { "scratchNote", "Quick Note", "Productivity", "square.and.pencil", F::notes, "", 170 },
        { "phoneQuickContacts", "Quick Contacts", "Productivity", "person.crop.circle", F::contacts, "",
          170 },
        { "drinkWater", "Drink Water", "Productivity", "drop.fill", F::water, "", 90 },
        { "habitTracker", "Habit Tracker", "Productivity", "checkmark.circle.fill", F::habit, "", 120 },
        { "posture", "Posture Reminder", "Productivity", "figure.seated.side", F::timer, "", 130 },
    });

    builder.appendWithSymbols("System", F::metric,
                              [](const QString &kind) {
                                  // Two tests, because not every wide kind has "Chart" in its key:
                                  // "cpuChart" passes the first, "networkDownload" only the
                                  // second, "networkChart" both. "cpu", "ram", "storage" and
                                  // "battery" pass neither and get 76. The capital C matters, as
                                  // the comparison is case-sensitive.
                                  const bool wide
                                      = kind.contains("Chart"_L1) || kind.startsWith("network"_L1);
                                  return wide ? 160.0 : 76.0;
                              },
                              {
                                  { "cpu", "CPU", "cpu" },
                                  { "ram", "Memory", "memorychip" },
                                  { "storage", "Storage", "internaldrive" },
                                  { "battery", "Battery", "battery.100" },
                                  { "cpuChart", "CPU Chart", "cpu" },
                                  { "ramChart", "Memory Chart", "memorychip" },
                                  { "systemChart", "System Chart", "chart.xyaxis.line" },
                                  { "network", "Network", "network" },
                                  { "networkDownload", "Download Speed", "arrow.down" },
                                  { "networkUpload", "Upload Speed", "arrow.up" },
                                  { "networkChart", "Network Chart", "chart.xyaxis.line" },
                              });

    // Key, name and family do not follow from each other: "topApps" is shown as "App Switcher" and
    // is of the windows family, "openWindows" is shown as "Running Apps" and is of the apps
    // family. "appSwitcher" near the end has the name "App Switcher" too, so kinds must be told
    // apart by key.
    builder.appendSingles({
        { "topApps", "App Switcher", "Apps & Files", "macwindow.on.rectangle", F::windows, "", 100 },
        { "pinnedWindow", "Pinned Window", "Apps & Files", "pin.fill", F::windows, "", 140 },
        { "applications", "Applications", "Apps & Files", "square.grid.2x2.fill", F::apps, "", 68 },
        { "appFolder", "App Folder", "Apps & Files", "square.grid.2x2.fill", F::apps, "", 76 },
        { "appLauncher", "App Launcher", "Apps & Files", "app.fill", F::launcher, "", 70 },
        { "openWindows", "Running Apps", "Apps & Files", "macwindow.on.rectangle", F::apps, "", 180 },
    });

    // "trash" shares this family but has its own symbol and a width of 70, so it is a single row
    // in the next call.
    builder.appendNamed({ "Apps & Files", "folder.fill", F::files }, [](const QString &) { return 100.0; },
                        {
                            { "folderLauncher", "Folder" },
                            { "downloads", "Downloads" },
                            { "recentFiles", "Recent Files" },
                            { "fileShelf", "File Shelf" },
                            { "screenshots", "Recent Screenshots" },
                        });

    // Categories can be mixed here, as each row carries its own. A shared family does not mean a
    // shared width: of the two audio kinds, "audioOutput" starts at 140 and "microphoneMute" at
    // 90.
    builder.appendSingles({
        { "trash", "Trash", "Apps & Files", "trash.fill", F::files, "", 70 },
        { "bookmarks", "Bookmarks", "Apps & Files", "bookmark.fill", F::bookmarks, "", 120 },
        { "finderSearch", "File Search", "Apps & Files", "folder.badge.questionmark", F::search, "", 200 },
        { "webSearch", "Web Search", "Apps & Files", "magnifyingglass", F::search, "", 200 },
        { "clipboard", "Clipboard", "Utilities", "doc.on.clipboard", F::clipboard, "", 140 },
        { "calculator", "Calculator", "Utilities", "plus.forwardslash.minus", F::calculator, "", 120 },
        { "converter", "Converter", "Utilities", "arrow.left.arrow.right", F::converter, "", 120 },
        { "colorPicker", "Color Picker", "Utilities", "eyedropper.halffull", F::color, "", 80 },
        { "emojiRecents", "Emoji", "Utilities", "face.smiling", F::emoji, "", 90 },
        { "screenshotCapture", "Screenshot Capture", "Utilities", "camera.viewfinder", F::screenshot, "",
          90 },
        { "voiceMemo", "Voice Memo", "Media", "waveform", F::voice, "", 110 },
        { "systemQuickToggles", "Quick Toggles", "System", "switch.2", F::toggles, "", 170 },
        { "backgroundSound", "Background Sounds", "Media", "waveform", F::sounds, "", 120 },
        { "keyboardCleaner", "Keyboard Cleaner", "System", "keyboard", F::keyboardCleaner, "", 100 },
        { "externalBattery", "Accessory Batteries", "System", "battery.100", F::accessoryBattery, "", 110 },
        { "temperature", "Temperature", "System", "thermometer.medium", F::temperature, "", 95 },
        { "audioOutput", "Audio Controls", "Media", "speaker.wave.2.fill", F::audio, "", 140 },
        { "microphoneMute", "Microphone", "Media", "mic.fill", F::audio, "", 90 },
    });

    // The rule gives 190 to "nowPlayingMini" and "nowPlayingExpanded" alike; a different width for
    // one of them here needs a test on the kind, as the weather rule has.
    builder.appendNamed({ "Media", "music.note", F::music }, [](const QString &) { return 190.0; },
                        {
                            { "nowPlayingMini", "Now Playing Mini" },
                            { "nowPlayingExpanded", "Now Playing" },
                            { "nowPlayingTimeline", "Now Playing Timeline" },
                            { "nowPlayingYouTubeVideo", "YouTube" },
                        });

    // A row can carry both a symbol and an asset, as "wallpaper" and "airdrop" do.
    builder.appendSingles({
        { "photosRecent", "Photos", "Media", "photo", F::photos, "", 110 },
        { "wallpaper", "Wallpaper", "Media", "photo.on.rectangle", F::wallpaper, "BrandBackgroundsSupply",
          110 },
        { "airdrop", "Nearby Sharing", "Apps & Files", "airplayaudio", F::airdrop, "BrandAirDrop", 76 },
        { "workflow", "Workflow", "Apps & Files", "square.stack.3d.up", F::workflow, "", 110 },
    });

    // An exact match, since a prefix could not separate keys that all start with "weather":
    // "weatherCurrent" gets 92, the other seven 180, and so would a new weather kind.
    builder.appendNamed({ "Weather", "cloud.sun.fill", F::weather },
                        [](const QString &kind) { return kind == "weatherCurrent"_L1 ? 92.0 : 180.0; },
                        {
                            { "weatherCurrent", "Weather" },
                            { "weatherDetailed", "Detailed Weather" },
                            { "weatherCondition", "Conditions" },
                            { "weatherForecast", "Forecast" },
                            { "weatherHourly", "Hourly Weather" },
                            { "weatherWind", "Wind" },
                            { "weatherSunCycle", "Sunrise & Sunset" },
                            { "weatherTodayForecast", "Today & Forecast" },
                        });

    // The key does not tell the category: "analyticsGitHub" is Developer, "analyticsPlausible" is
    // Business. "youtubeStudio" and "xStudio" start in the integration family and get the studio
    // family in adjusted(), which compares exactly these keys, so a rename must be made in both
    // places.
    builder.appendServices({
        { "analyticsGitHub", "GitHub", "Developer", "BrandGitHub" },
        { "analyticsGitHubOverview", "GitHub Overview", "Developer", "BrandGitHub" },
        { "analyticsGitHubContributions", "GitHub Contributions", "Developer", "BrandGitHub" },
        { "productivityLinear", "Linear", "Developer", "BrandLinear" },
        { "productivityLinearOverview", "Linear Overview", "Developer", "BrandLinear" },
        { "analyticsSupabase", "Supabase", "Developer", "BrandSupabase" },
        { "analyticsSupabaseOverview", "Supabase Overview", "Developer", "BrandSupabase" },
        { "revenueStripe", "Stripe Revenue", "Business", "BrandStripe" },
        { "revenuePolar", "Polar Revenue", "Business", "BrandPolar" },
        { "revenueDodoPayments", "Dodo Payments", "Business", "BrandDodo" },
        { "revenueLemonSqueezy", "Lemon Squeezy", "Business", "" },
        { "shopifyRevenue", "Shopify Revenue", "Business", "BrandShopify" },
        { "shopifyOverview", "Shopify Overview", "Business", "BrandShopify" },
        { "shopifyTrends", "Shopify Trends", "Business", "BrandShopify" },
        { "analyticsResend", "Resend", "Business", "BrandResend" },
        { "analyticsResendOverview", "Resend Overview", "Business", "BrandResend" },
        { "analyticsDubOverview", "Dub Analytics", "Business", "BrandDub" },
        { "dubShortener", "Dub Links", "Business", "BrandDub" },
        { "analyticsPlausible", "Plausible", "Business", "BrandPlausible" },
        { "analyticsPlausibleChart", "Plausible Chart", "Business", "BrandPlausible" },
        { "analyticsSimpleAnalytics", "Simple Analytics", "Business", "BrandSimpleAnalytics" },
        { "analyticsDataFast", "DataFast", "Business", "BrandDataFast" },
        { "analyticsDataFastChart", "DataFast Chart", "Business", "BrandDataFast" },
        { "socialTwitter", "X Followers", "Social", "SocialBrandX" },
        { "socialTikTok", "TikTok Followers", "Social", "SocialBrandTikTok" },
        { "socialYouTube", "YouTube Subscribers", "Social", "SocialBrandYouTube" },
        { "socialInstagram", "Instagram Followers", "Social", "SocialBrandInstagram" },
        { "youtubeStudio", "YouTube Studio", "Social", "SocialBrandYouTube" },
        { "xStudio", "X Studio", "Social", "SocialBrandX" },
        { "stockQuote", "Stock Quote", "Finance", "" },
        { "stockChart", "Stock Chart", "Finance", "" },
        { "stockWatchlist", "Stock Watchlist", "Finance", "" },
        { "cryptoQuote", "Crypto Quote", "Finance", "" },
        { "cryptoChart", "Crypto Chart", "Finance", "" },
        { "cryptoWatchlist", "Crypto Watchlist", "Finance", "" },
        { "dropbox", "Dropbox", "Apps & Files", "BrandDropbox" },
        { "gmailLatest", "Gmail", "Productivity", "BrandGmail" },
        { "gmailUnreadSummary", "Gmail Unread", "Productivity", "BrandGmail" },
        { "mailLatest", "Mail", "Productivity", "" },
        { "mailUnreadSummary", "Mail Unread", "Productivity", "" },
        { "zoomMeeting", "Zoom Meetings", "Productivity", "BrandZoom" },
        { "homeAssistant", "Home Assistant", "System", "" },
        { "appleHome", "Apple Home", "System", "" },
        { "analyticsCursorUsage", "Cursor Team Usage", "AI Tools", "BrandCursor" },
        { "cursorPersonalUsage", "Cursor Personal Usage", "AI Tools", "BrandCursor" },
        { "claudePlanUsage", "Claude Usage", "AI Tools", "BrandClaude" },
        { "claudePlanUsageGauge", "Claude Usage Gauge", "AI Tools", "BrandClaude" },
        { "analyticsClaudeCodeStatus", "Claude Code", "AI Tools", "BrandClaude" },
        { "codexUsageGauge", "Codex Usage", "AI Tools", "BrandCodex" },
        { "copilotUsage", "Copilot Usage", "AI Tools", "BrandAIcopilot" },
        { "geminiAPIUsage", "Gemini API Usage", "AI Tools", "BrandAIgeminiAPI" },
        { "grokUsage", "Grok Usage", "AI Tools", "BrandAIgrok" },
        { "glmUsage", "GLM Usage", "AI Tools", "BrandAIglm" },
        { "openCodeUsage", "OpenCode Usage", "AI Tools", "BrandAIopenCode" },
        { "antigravityUsage", "Antigravity Usage", "AI Tools", "BrandAIantigravity" },
        { "perplexityUsage", "Perplexity Usage", "AI Tools", "BrandAIperplexity" },
    });

    // "codexUsage" and "analyticsSimpleAnalyticsChart" are integrations written as single rows
    // because they differ from what appendServices() would set: the first draws "sparkles" instead
    // of the chart symbol, the second is 180 wide instead of 160. "backgroundSounds" is a kind of
    // its own beside "backgroundSound" above: one letter apart, with the same shown name, but 180
    // wide instead of 120.
    builder.appendSingles({
        { "dockSeparator", "Separator", "Layout", "line.3.horizontal", F::separator, "", 8 },
        { "dockSpace", "Space", "Layout", "rectangle.dashed", F::space, "", 28 },
        { "codexUsage", "Codex Usage", "AI", "sparkles", F::integration, "BrandCodex", 160 },
        { "analyticsSimpleAnalyticsChart", "Simple Analytics Chart", "Analytics", "chart.xyaxis.line",
          F::integration, "BrandSimpleAnalytics", 180 },
        { "todayClock", "Today", "Clocks", "clock", F::clock, "", 190 },
        { "appSwitcher", "App Switcher", "System", "macwindow.on.rectangle", F::windows, "", 100 },
        { "processTopApps", "Top Apps", "System", "cpu", F::processes, "", 180 },
        { "temperatureChart", "Temperature Chart", "System", "thermometer.medium", F::temperature, "", 160 },
        { "appVolume", "App Volume", "System", "speaker.wave.2", F::appVolume, "", 120 },
        { "exercise", "Exercise", "System", "figure.walk", F::timer, "", 130 },
        { "backgroundSounds", "Background Sounds", "Media", "waveform", F::sounds, "", 180 },
    });

    return builder.take();
}

} // namespace Catalog::detail
