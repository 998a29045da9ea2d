/*
 * Supplies the tables and rules that sort and dress the widget catalog: groups of kinds, display
 * names by kind, and widths by kind. Both tables are built on first use and then handed out by
 * const reference, so later calls share one copy. referenceKinds() flattens the groups into a set,
 * and extraItems() subtracts that set from items() to find what no group lists. The kind id is the
 * key throughout and is compared exactly, so renaming an id means changing it in the groups, the
 * names and the width rules together.
 */
#include "model/catalog/WidgetGroup.h"

#include "model/catalog/Catalog.h"

#include <initializer_list>
#include <iterator>

using namespace Qt::StringLiterals;

namespace Catalog {

namespace {

// The tables below hold only ASCII text, so plain C strings keep them compact.
WidgetGroup group(const char *name, const char *symbol, std::initializer_list<const char *> kinds)
{
    WidgetGroup result { QString::fromLatin1(name), QString::fromLatin1(symbol), {} };
    // The cast is needed because an initializer list reports an unsigned size while QList takes a
    // signed one. Kinds keep the order in which they are written in the table.
    result.kinds.reserve(static_cast<qsizetype>(kinds.size()));
    for (const char *kind : kinds) {
        result.kinds.append(QString::fromLatin1(kind));
    }
    return result;
}

// Exact, case-sensitive comparison, one candidate after another. The candidates are views over
// literals, so a call builds no strings, and the lists are short enough that a hash would gain
// nothing.
bool isOneOf(const QString &kind, std::initializer_list<QLatin1StringView> candidates)
{
    for (const QLatin1StringView candidate : candidates) {
        if (kind == candidate) {
            return true;
        }
    }
    return false;
}

} // namespace

// The list lives until the program ends, so callers may hold the reference. C++ guarantees that
// the first call builds it once, even if several threads arrive together.
const QList<WidgetGroup> &groups()
{
    // Both levels are ordered lists, so moving a line changes the order callers see. An id
    // misspelled here would not match its catalog entry, and extraItems() would then report that
    // widget as ungrouped.
    static const QList<WidgetGroup> list = {
        group("Social", "person.2",
              { "youtubeStudio", "xStudio", "socialTwitter", "socialTikTok", "socialYouTube" }),
        group("Finance", "creditcard", { "revenuePolar", "revenueStripe", "revenueDodoPayments" }),
        group("Commerce", "bag", { "shopifyRevenue", "shopifyOverview", "shopifyTrends" }),
        group("Stocks", "chart.xyaxis.line", { "stockQuote", "stockChart", "stockWatchlist" }),
        group("Crypto", "bitcoinsign.circle", { "cryptoQuote", "cryptoChart", "cryptoWatchlist" }),
        group("AI", "sparkles",
              { "claudePlanUsage", "claudePlanUsageGauge", "cursorPersonalUsage", "antigravityUsage",
                "glmUsage", "grokUsage", "openCodeUsage", "copilotUsage", "geminiAPIUsage", "perplexityUsage",
                "codexUsage", "codexUsageGauge", "analyticsClaudeCodeStatus", "analyticsCursorUsage" }),
        group("Analytics", "chart.bar",
              { "analyticsDataFast", "analyticsDataFastChart", "analyticsSimpleAnalytics",
                "analyticsSimpleAnalyticsChart", "analyticsPlausible", "analyticsPlausibleChart",
                "analyticsSupabase", "analyticsSupabaseOverview", "analyticsGitHub",
                "analyticsGitHubOverview", "analyticsGitHubContributions", "analyticsResend",
                "analyticsResendOverview", "analyticsDubOverview" }),
        group("Clocks", "clock",
              { "timeOnly", "timeSeconds", "stopwatch", "timer", "pomodoro", "posture", "digitalClock",
                "flipClock", "worldClockList", "worldClockCity", "todayClock", "dateOnly", "dayNumber",
                "analogMinimal", "analogClassicLight", "analogClassicDark", "ringClock", "overlapClock",
                "pixelClock" }),
        group("Calendar", "calendar",
              { "calendar", "calendarNextEvent", "calendarThreeEvents", "calendarDayAgenda", "calendarWeek",
                "calendarSevenDays", "calendarMonthProgress", "calendarDayProgress", "calendarYearProgress",
                "calendarMeetingCompact", "calendarMeetingDetail", "zoomMeeting" }),
        group("Reminders", "checklist", { "remindersNext", "remindersToday", "remindersAgenda" }),
        group("Tasks", "checkmark.square",
              { "productivityLinear", "productivityLinearOverview", "quickTodo" }),
        group("Phone", "phone", { "phoneQuickContacts" }),
        group("Media", "play.rectangle",
              { "nowPlayingExpanded", "nowPlayingMini", "nowPlayingTimeline", "nowPlayingYouTubeVideo",
                "backgroundSounds" }),
        group("Photos", "photo", { "photosRecent", "wallpaper" }),
        group("System", "slider.horizontal.3",
              { "exercise",
                "drinkWater",
                "habitTracker",
                "cpu",
                "ram",
                "temperature",
                "temperatureChart",
                "cpuChart",
                "ramChart",
                "systemChart",
                "processTopApps",
                "network",
                "networkDownload",
                "networkUpload",
                "networkChart",
                "storage",
                "audioOutput",
                "appVolume",
                "microphoneMute",
                "clipboard",
                "screenshots",
                "recentFiles",
                "airdrop",
                "fileShelf",
                "screenshotCapture",
                "dropbox",
                "bookmarks",
                "dubShortener",
                "webSearch",
                "finderSearch",
                "appSwitcher",
                "systemQuickToggles",
                "emojiRecents",
                "voiceMemo",
                "converter",
                "calculator",
                "colorPicker",
                "dockSeparator",
                "dockSpace" }),
        group("Weather", "cloud.sun",
              { "weatherCurrent", "weatherDetailed", "weatherForecast", "weatherTodayForecast",
                "weatherCondition", "weatherHourly", "weatherWind", "weatherSunCycle" }),
        group("Mail", "envelope", { "mailUnreadSummary", "mailLatest", "gmailUnreadSummary", "gmailLatest" }),
        group("Notes", "note.text", { "notesLatest" }),
    };
    return list;
}

// Maps a kind to its display name. Kinds such as "flipClock" have no entry, so a caller needs a
// name of its own to fall back on. Names are not unique: "todayClock" and "calendar" both give
// "Today", so a name cannot be turned back into a kind.
const QHash<QString, QString> &names()
{
    // The lambda runs once, when the static is initialised. It lets the hash be filled step by
    // step and still end up const.
    static const QHash<QString, QString> table = [] {
        static const char *const pairs[][2] = {
            { "timeOnly", "Time" },
            { "timeSeconds", "Time + Seconds" },
            { "digitalClock", "Time & Date" },
            { "worldClockCity", "World Time" },
            { "worldClockList", "World Clock" },
            { "todayClock", "Today" },
            { "analogClassicLight", "Analog Classic" },
            { "calendar", "Today" },
            { "calendarThreeEvents", "Next 3 Events" },
            { "calendarDayAgenda", "Today Agenda" },
            { "calendarWeek", "Week" },
            { "calendarMeetingCompact", "Next Meeting" },
            { "calendarMeetingDetail", "Meeting Center" },
            { "zoomMeeting", "Zoom Meeting" },
            { "remindersToday", "Due Today" },
            { "quickTodo", "Todo" },
            { "productivityLinearOverview", "Linear Tasks" },
            { "nowPlayingTimeline", "Now Playing Bar" },
            { "nowPlayingYouTubeVideo", "YouTube Video" },
            { "photosRecent", "Recent Photo" },
            { "audioOutput", "Audio Output" },
            { "microphoneMute", "Mic Mute" },
            { "processTopApps", "Top Apps" },
            { "ram", "RAM" },
            { "ramChart", "RAM Chart" },
            { "systemChart", "CPU + RAM Chart" },
            { "webSearch", "Search" },
            { "finderSearch", "File Search" },
            { "weatherCurrent", "Location" },
            { "weatherDetailed", "Details" },
            { "weatherCondition", "Status" },
            { "weatherHourly", "Hourly" },
            { "socialTwitter", "X" },
            { "socialTikTok", "TikTok" },
            { "socialYouTube", "YouTube" },
            { "revenuePolar", "Polar" },
            { "revenueStripe", "Stripe" },
            { "stockQuote", "Stock" },
            { "cryptoQuote", "Crypto" },
            { "claudePlanUsage", "Claude Plan Usage" },
            { "codexUsageGauge", "Codex Usage Gauge" },
            { "mailLatest", "Latest Mail" },
            { "gmailLatest", "Latest Gmail" },
            { "gmailUnreadSummary", "Gmail Unread" },
            { "notesLatest", "Notes" },
            { "dubShortener", "Dub Shortener" },
        };
        QHash<QString, QString> result;
        result.reserve(static_cast<qsizetype>(std::size(pairs)));
        for (const auto &pair : pairs) {
            // Inserting an id a second time replaces its value, so if a kind were listed twice the
            // later row would win.
            result.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        }
        return result;
    }();
    return table;
}

// Gives the tile width for a kind, or the caller's fallback when no rule applies. "analogMinimal"
// gives 80 by its prefix, "shopifyOverview" gives 220 by its suffix, and "digitalClock" matches
// nothing and returns the fallback unchanged.
double referenceWidth(const QString &kind, double fallback)
{
    // The order matters: the first rule that matches decides.
    if (isOneOf(kind, { "revenuePolar"_L1, "revenueStripe"_L1, "revenueDodoPayments"_L1 })) {
        return 148;
    }
    if (isOneOf(kind, { "stockChart"_L1, "cryptoChart"_L1 })) {
        return 156;
    }
    if (kind == "nowPlayingExpanded"_L1) {
        return 248;
    }
    if (kind == "nowPlayingMini"_L1) {
        return 64;
    }
    if (kind == "nowPlayingTimeline"_L1) {
        return 280;
    }
    if (kind == "nowPlayingYouTubeVideo"_L1) {
        return 114;
    }
    // Accepts two spellings of the id; the Media group lists the plural one.
    if (isOneOf(kind, { "backgroundSounds"_L1, "backgroundSound"_L1 })) {
        return 180;
    }
    // A prefix rule, so a new kind whose id starts with "analog" gets this width without being
    // listed. The analytics kinds do not fall in here, since they differ at the fifth letter.
    if (kind.startsWith("analog"_L1)) {
        return 80;
    }
    // Whole ids are compared, so "cpu" is 70 wide while "cpuChart" passes on to the fallback.
    if (isOneOf(kind, { "dayNumber"_L1, "ringClock"_L1, "cpu"_L1, "ram"_L1 })) {
        return 70;
    }
    if (isOneOf(kind, { "claudePlanUsageGauge"_L1, "codexUsageGauge"_L1 })) {
        return 120;
    }
    // A case-sensitive suffix rule that spans groups: it covers "productivityLinearOverview" as
    // well as "analyticsGitHubOverview". A kind with this ending that needs another width must be
    // handled above this line.
    if (kind.endsWith("Overview"_L1)) {
        return 220;
    }
    if (isOneOf(kind, { "shopifyTrends"_L1, "analyticsGitHubContributions"_L1 })) {
        return 220;
    }
    return fallback;
}

// Collects the kinds of all groups into one set, dropping group and order. A kind listed in two
// groups would appear once. The set is built anew on each call, so callers with many lookups
// should keep the result.
QSet<QString> referenceKinds()
{
    QSet<QString> result;
    for (const WidgetGroup &entry : groups()) {
        for (const QString &kind : entry.kinds) {
            result.insert(kind);
        }
    }
    return result;
}

// Returns the catalog entries that would otherwise be missing from the grouped view, in the order
// items() gives them.
QList<WidgetDefinition> extraItems()
{
    // These four are offered by the library's "Apps" and "Folders" categories instead.
    const QSet<QString> offeredElsewhere { u"applications"_s, u"trash"_s, u"appLauncher"_s,
                                           u"folderLauncher"_s };
    // Fetched once before the loop; calling referenceKinds() inside it would rebuild the set for
    // every definition.
    const QSet<QString> grouped = referenceKinds();
    QList<WidgetDefinition> result;
    for (const WidgetDefinition &definition : items()) {
        // An entry must be absent from both sets to be kept. "clipboard" is dropped because the
        // System group lists it, and "trash" is dropped although no group does.
        if (!grouped.contains(definition.id) && !offeredElsewhere.contains(definition.id)) {
            result.append(definition);
        }
    }
    return result;
}

} // namespace Catalog
