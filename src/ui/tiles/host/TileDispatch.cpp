#include "ui/tiles/host/TileDispatch.h"

#include "model/WidgetFamily.h"
#include "store/AppStore.h"
#include "ui/audio/BackgroundSoundTile.h"
#include "ui/media/NowPlayingTile.h"
#include "ui/routines/NativeProductivityTile.h"
#include "ui/routines/ReminderPreview.h"
#include "ui/system/MetricTile.h"
#include "ui/system/ProcessUsageView.h"
#include "ui/system/TemperatureTile.h"
#include "ui/tiles/calendar/CalendarTile.h"
#include "ui/tiles/clock/ClockTile.h"
#include "ui/tiles/host/ClearTile.h"
#include "ui/tiles/host/EmojiText.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/integration/IntegrationFamilyTile.h"
#include "ui/tiles/simple/ActionTile.h"
#include "ui/tiles/simple/AppGridTile.h"
#include "ui/tiles/simple/BasicTile.h"
#include "ui/tiles/simple/ClipboardTile.h"
#include "ui/tiles/simple/ColorTile.h"
#include "ui/tiles/simple/FilesTile.h"
#include "ui/tiles/simple/HabitTile.h"
#include "ui/tiles/simple/LauncherTile.h"
#include "ui/tiles/simple/NotesTile.h"
#include "ui/tiles/simple/PhotoTile.h"
#include "ui/tiles/simple/ProgressTile.h"
#include "ui/tiles/simple/SearchTile.h"
#include "ui/tiles/simple/SeparatorTile.h"
#include "ui/tiles/simple/TimerTile.h"
#include "ui/tiles/simple/TodosTile.h"
#include "ui/tiles/simple/TogglesTile.h"
#include "ui/tiles/simple/WaterTile.h"
#include "ui/tiles/simple/WorkflowTile.h"
#include "ui/tiles/studio/StudioTile.h"
#include "ui/tiles/weather/WeatherTile.h"

using namespace Qt::StringLiterals;

namespace TileDispatch {

namespace {

// The reminder list's message while reminders may be read.
const QString remindersAuthorized = u"No incomplete reminders"_s;

} // namespace

std::unique_ptr<TileView> view(const WidgetContext &context)
{
    const QString &family = context.definition.family;
    const QString &kind = context.widget.kind;
    AppStore &store = *context.store;
    const ThemeColor accent = BasicTile::accent(store);
    const auto is = [&family](QLatin1StringView name) { return family == name; };

    if (is("clock"_L1)) {
        return std::make_unique<ClockTile>(context);
    }
    if (is("metric"_L1)) {
        return std::make_unique<MetricTile>(context.widget, accent, store.system());
    }
    if (is("temperature"_L1)) {
        return std::make_unique<TemperatureTile>(store.temperature(), kind == "temperatureChart"_L1);
    }
    if (is("processes"_L1)) {
        return std::make_unique<ProcessUsageView>(store.processes(), true);
    }
    if (is("weather"_L1)) {
        return std::make_unique<WeatherTile>(context);
    }
    if (is("apps"_L1)) {
        return std::make_unique<AppGridTile>(context);
    }
    if (is("windows"_L1)) {
        const QString title = kind == "pinnedWindow"_L1 ? context.titleOrName() : u"App Switcher"_s;
        return std::make_unique<BasicTile>(title, context.definition.symbol, accent);
    }
    if (is("launcher"_L1)) {
        return std::make_unique<LauncherTile>(context);
    }
    if (is("calendar"_L1)) {
        return std::make_unique<CalendarTile>(context);
    }
    if (is("progress"_L1)) {
        return std::make_unique<ProgressTile>(context);
    }
    if (is("reminders"_L1)) {
        return std::make_unique<ReminderPreview>(context.widget, store.visibleReminders(context.widget),
                                                 context.date,
                                                 store.reminderMessage() == remindersAuthorized);
    }
    if (is("timer"_L1)) {
        return std::make_unique<TimerTile>(context);
    }
    if (is("todos"_L1)) {
        return std::make_unique<TodosTile>(context);
    }
    if (is("notes"_L1)) {
        return std::make_unique<NotesTile>(context);
    }
    if (is("water"_L1)) {
        return std::make_unique<WaterTile>(context);
    }
    if (is("nativeNotes"_L1) || is("mail"_L1) || is("contacts"_L1)) {
        return std::make_unique<NativeProductivityTile>(context.widget, store.productivity());
    }
    if (is("habit"_L1)) {
        return std::make_unique<HabitTile>(context);
    }
    if (is("files"_L1)) {
        return std::make_unique<FilesTile>(context);
    }
    if (is("bookmarks"_L1)) {
        return std::make_unique<BasicTile>(context.titleOrName(), u"bookmark.fill"_s, accent);
    }
    if (is("search"_L1)) {
        return std::make_unique<SearchTile>(context);
    }
    if (is("clipboard"_L1)) {
        return std::make_unique<ClipboardTile>(context);
    }
    if (is("toggles"_L1)) {
        return std::make_unique<TogglesTile>(context);
    }
    if (is("audio"_L1)) {
        const QString title = kind == "microphoneMute"_L1 ? u"Microphone"_s : u"Volume"_s;
        return std::make_unique<BasicTile>(title, context.definition.symbol, accent);
    }
    if (is("sounds"_L1)) {
        return std::make_unique<BackgroundSoundTile>(store.sounds());
    }
    if (is(WidgetFamily::music)) {
        return std::make_unique<NowPlayingTile>(context.widget, context.date, store.media());
    }
    if (is("voice"_L1)) {
        if (store.isRecording()) {
            return std::make_unique<BasicTile>(u"Recording…"_s, u"stop.circle.fill"_s, accent);
        }
        return std::make_unique<BasicTile>(u"Voice Memo"_s, u"waveform"_s, accent);
    }
    if (is("color"_L1)) {
        return std::make_unique<ColorTile>(context);
    }
    if (is("emoji"_L1)) {
        return std::make_unique<EmojiText>(context.value(u"emoji"_s, u"😎"_s));
    }
    if (is("photos"_L1)) {
        return std::make_unique<PhotoTile>(context);
    }
    if (is("wallpaper"_L1) || is("airdrop"_L1)) {
        return std::make_unique<ActionTile>(context);
    }
    if (is("workflow"_L1)) {
        return std::make_unique<WorkflowTile>(context);
    }
    if (is("studio"_L1)) {
        return std::make_unique<StudioTile>(context.widget);
    }
    if (is("integration"_L1)) {
        return std::make_unique<IntegrationFamilyTile>(context);
    }
    if (is("separator"_L1)) {
        return std::make_unique<SeparatorTile>();
    }
    if (is("space"_L1)) {
        return std::make_unique<ClearTile>();
    }
    return std::make_unique<BasicTile>(context.titleOrName(), context.definition.symbol, accent);
}

} // namespace TileDispatch
