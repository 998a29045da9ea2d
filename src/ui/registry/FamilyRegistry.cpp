/*
 * Maps a widget family's name to two plain function pointers: one builds the view its tile draws,
 * the other the section its panel shows. The views and sections have differing constructors, so
 * small adapter functions and templates bring them to the two shared signatures, taking what each
 * needs from the context's store or from the panel. The constant table ties these together, and
 * find gives access to a row by name. A row's tile pointer is called with a context and its
 * section pointer, which may be null, with a panel and a parent. Nothing here keeps state between
 * calls; a tile reflects the store at the moment it is made.
 */
#include "ui/registry/FamilyRegistry.h"

#include "model/catalog/WidgetFamily.h"
#include "model/configuration/WidgetOption.h"
#include "services/windows/WindowService.h"
#include "store/AppStore.h"
#include "ui/audio/ApplicationAudioPanel.h"
#include "ui/audio/BackgroundSoundPanel.h"
#include "ui/audio/BackgroundSoundTile.h"
#include "ui/media/NowPlayingTile.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/AppsSection.h"
#include "ui/panels/sections/BookmarksSection.h"
#include "ui/panels/sections/CalculatorSection.h"
#include "ui/panels/sections/CalendarSection.h"
#include "ui/panels/sections/ClipboardPanel.h"
#include "ui/panels/sections/ClockSection.h"
#include "ui/panels/sections/ColorSection.h"
#include "ui/panels/sections/ConverterSection.h"
#include "ui/panels/sections/EmojiSection.h"
#include "ui/panels/sections/FilesSection.h"
#include "ui/panels/sections/HabitSection.h"
#include "ui/panels/sections/IntegrationSection.h"
#include "ui/panels/sections/KeyboardCleanerSection.h"
#include "ui/panels/sections/LauncherSection.h"
#include "ui/panels/sections/NearbySharingSection.h"
#include "ui/panels/sections/NotesSection.h"
#include "ui/panels/sections/NowPlayingSection.h"
#include "ui/panels/sections/PhotoSection.h"
#include "ui/panels/sections/RemindersSection.h"
#include "ui/panels/sections/ScreenshotSection.h"
#include "ui/panels/sections/SearchSection.h"
#include "ui/panels/sections/TimerSection.h"
#include "ui/panels/sections/TodoSection.h"
#include "ui/panels/sections/VoiceSection.h"
#include "ui/panels/sections/WaterSection.h"
#include "ui/panels/sections/WeatherSection.h"
#include "ui/panels/sections/WorkflowSection.h"
#include "ui/routines/NativeProductivityPanel.h"
#include "ui/routines/NativeProductivityTile.h"
#include "ui/routines/ReminderPreview.h"
#include "ui/system/AudioDevicesPanel.h"
#include "ui/system/MetricTile.h"
#include "ui/system/ProcessUsagePanel.h"
#include "ui/system/ProcessUsageView.h"
#include "ui/system/QuickTogglesPanel.h"
#include "ui/system/SensorPanel.h"
#include "ui/system/SystemMetricDetails.h"
#include "ui/system/TemperaturePanel.h"
#include "ui/system/TemperatureTile.h"
#include "ui/system/WallpaperPanel.h"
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
#include "ui/tiles/studio/StudioPanel.h"
#include "ui/tiles/studio/StudioTile.h"
#include "ui/tiles/weather/WeatherTile.h"
#include "ui/windows/WindowSwitcherPanel.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace FamilyRegistry {

namespace {

// Views made from the context alone.
template<typename View>
std::unique_ptr<TileView> tile(const WidgetContext &context)
{
    // View has to derive from TileView and take the context in its constructor. Ownership passes
    // to the caller through the returned pointer.
    return std::make_unique<View>(context);
}

// For views that need nothing from the widget. The unnamed context parameter is there to match
// TileFactory, without which the function could not stand in the table.
template<typename View>
std::unique_ptr<TileView> plainTile(const WidgetContext &)
{
    return std::make_unique<View>();
}

// Adapts a section class that takes the panel and a parent to SectionFactory. The result is a raw
// pointer under Qt's ownership rules: a non-null parent deletes it, while with a null parent the
// caller has to.
template<typename Section>
QWidget *section(WidgetPanel &panel, QWidget *parent)
{
    return new Section(panel, parent);
}

// The reminder list's message while reminders may be read.
const QString remindersAuthorized = u"No incomplete reminders"_s;

// The context's store pointer is dereferenced without a test, here and in the factories below, so
// a context must carry a store before it is passed to them.
ThemeColor accent(const WidgetContext &context)
{
    return BasicTile::accent(*context.store);
}

// The accent is worked out here and handed over, so the view receives a finished color along with
// the store's system service.
std::unique_ptr<TileView> metricTile(const WidgetContext &context)
{
    return std::make_unique<MetricTile>(context.widget, accent(context), context.store->system());
}

// One factory serves the whole temperature family. The second argument is true for the kind
// temperatureChart and false for any other kind, so a new chart kind would have to be added to
// this comparison.
std::unique_ptr<TileView> temperatureTile(const WidgetContext &context)
{
    return std::make_unique<TemperatureTile>(context.store->temperature(),
                                             context.widget.kind == "temperatureChart"_L1);
}

std::unique_ptr<TileView> processesTile(const WidgetContext &context)
{
    return std::make_unique<ProcessUsageView>(context.store->processes());
}

// Besides building a view this has an effect on the window service, so calling it is not free of
// consequences: the listing is prepared each time a tile is made.
std::unique_ptr<TileView> windowsTile(const WidgetContext &context)
{
    context.store->windows().prepareListing();
    // Only a pinnedWindow widget shows its own title or name. Every other kind of the family reads
    // "App Switcher", whatever title the widget has.
    const QString title
        = context.widget.kind == "pinnedWindow"_L1 ? context.titleOrName() : u"App Switcher"_s;
    return std::make_unique<BasicTile>(title, context.definition.symbol, accent(context));
}

// Gathers two separate facts for the preview: whether reminders may be read, taken from the
// store's message, and whether the source can be reached, taken from the calendar backend's access
// state.
std::unique_ptr<TileView> remindersTile(const WidgetContext &context)
{
    AppStore &store = *context.store;
    // The feed may have no backend. Access then counts as notDetermined, which is neither of the
    // two states excluded below, so reachable comes out true.
    const CalendarBackend *backend = store.calendarFeed().backend();
    const CalendarBackend::Access access = backend ? backend->access(CalendarBackend::Kind::reminders)
                                                   : CalendarBackend::Access::notDetermined;
    const bool reachable
        = access != CalendarBackend::Access::unreachable && access != CalendarBackend::Access::notInstalled;
    // Permission is inferred by comparing the store's message with remindersAuthorized, character
    // for character. The constant must therefore stay identical to the text the store gives; a
    // reworded message on one side alone would make the preview treat reading as not permitted.
    return std::make_unique<ReminderPreview>(context.widget, store.visibleReminders(context.widget),
                                             context.date, store.reminderMessage() == remindersAuthorized,
                                             reachable);
}

// Shared by the nativeNotes, contacts and mail rows. The widget is passed on whole, so telling the
// three apart is left to the view.
std::unique_ptr<TileView> productivityTile(const WidgetContext &context)
{
    return std::make_unique<NativeProductivityTile>(context.widget, context.store->productivity());
}

// The symbol is fixed here instead of coming from the definition, so a change of the kind's symbol
// in the catalog does not reach this tile.
std::unique_ptr<TileView> bookmarksTile(const WidgetContext &context)
{
    return std::make_unique<BasicTile>(context.titleOrName(), u"bookmark.fill"_s, accent(context));
}

// The title depends on the kind alone: microphoneMute gives "Microphone" and any other audio kind
// gives "Volume". A title set on the widget is not used.
std::unique_ptr<TileView> audioTile(const WidgetContext &context)
{
    const QString title = context.widget.kind == "microphoneMute"_L1 ? u"Microphone"_s : u"Volume"_s;
    return std::make_unique<BasicTile>(title, context.definition.symbol, accent(context));
}

// The default devices; only the input, with its level, for a microphone widget.
QWidget *audioSection(WidgetPanel &panel, QWidget *parent)
{
    const bool inputOnly = panel.widget().kind == "microphoneMute"_L1;
    return new AudioDevicesPanel(panel.store().audioDevices(), inputOnly, nullptr, nullptr, parent);
}

std::unique_ptr<TileView> soundsTile(const WidgetContext &context)
{
    return std::make_unique<BackgroundSoundTile>(context.store->sounds());
}

std::unique_ptr<TileView> musicTile(const WidgetContext &context)
{
    return std::make_unique<NowPlayingTile>(context.widget, context.date, context.store->media());
}

// The recording state is read once, while the tile is built, and picks both the text and the
// symbol. This function does not follow later changes, so showing a start or stop takes another
// call.
std::unique_ptr<TileView> voiceTile(const WidgetContext &context)
{
    if (context.store->isRecording()) {
        return std::make_unique<BasicTile>(u"Recording…"_s, u"stop.circle.fill"_s, accent(context));
    }
    return std::make_unique<BasicTile>(u"Voice Memo"_s, u"waveform"_s, accent(context));
}

std::unique_ptr<TileView> emojiTile(const WidgetContext &context)
{
    return std::make_unique<EmojiText>(context.value(WidgetOption::emoji, u"😎"_s));
}

std::unique_ptr<TileView> studioTile(const WidgetContext &context)
{
    return std::make_unique<StudioTile>(context.widget);
}

// The studio panel comes with the studio tile and is made from the widget alone.
QWidget *studioSection(WidgetPanel &panel, QWidget *parent)
{
    return new StudioPanel(panel.widget(), panel.store(), parent);
}

// The panels of the system controls are made from the store's services.
QWidget *quickTogglesSection(WidgetPanel &panel, QWidget *parent)
{
    // Radio and audio devices are asked of the store itself, whereas backlight and power are
    // members of its environment, which is held by reference and not copied.
    const AppStoreEnvironment &environment = panel.store().environment();
    return new QuickTogglesPanel(panel.store().radio(), panel.store().audioDevices(), environment.backlight,
                                 environment.power, nullptr, parent);
}

QWidget *sensorSection(WidgetPanel &panel, QWidget *parent)
{
    return new SensorPanel(panel.store().environment().accessories, parent);
}

// Unlike the other system panels, this one also receives the panel itself, next to the file picker
// from the environment.
QWidget *wallpaperSection(WidgetPanel &panel, QWidget *parent)
{
    return new WallpaperPanel(panel, panel.store().environment().filePicker, parent);
}

namespace F = WidgetFamily;

// A family without a tile of its own draws the stand-in.
constexpr std::array table {
    Row { F::clock, tile<ClockTile>, section<ClockSection> },
    Row { F::calendar, tile<CalendarTile>, section<CalendarSection> },
    Row { F::progress, tile<ProgressTile>, section<ProgressSection> },
    Row { F::reminders, remindersTile, section<RemindersSection> },
    Row { F::timer, tile<TimerTile>, section<TimerSection> },
    Row { F::todos, tile<TodosTile>, section<TodoSection> },
    Row { F::nativeNotes, productivityTile, section<NativeProductivityPanel> },
    Row { F::notes, tile<NotesTile>, section<NotesSection> },
    Row { F::contacts, productivityTile, section<NativeProductivityPanel>, F::nativeNotes },
    Row { F::water, tile<WaterTile>, section<WaterSection> },
    Row { F::habit, tile<HabitTile>, section<HabitSection> },
    Row { F::metric, metricTile, section<SystemMetricDetails> },
    Row { F::windows, windowsTile, section<WindowSwitcherPanel> },
    Row { F::apps, tile<AppGridTile>, section<AppsSection> },
    Row { F::launcher, tile<LauncherTile>, section<LauncherSection> },
    Row { F::files, tile<FilesTile>, section<FilesSection> },
    Row { F::bookmarks, bookmarksTile, section<BookmarksSection> },
    Row { F::search, tile<SearchTile>, section<SearchSection> },
    Row { F::clipboard, tile<ClipboardTile>, section<ClipboardPanel> },
    Row { F::calculator, standIn, section<CalculatorSection> },
    Row { F::converter, standIn, section<ConverterSection> },
    Row { F::color, tile<ColorTile>, section<ColorSection> },
    Row { F::emoji, emojiTile, section<EmojiSection> },
    Row { F::screenshot, standIn, section<ScreenshotSection> },
    Row { F::voice, voiceTile, section<VoiceSection> },
    Row { F::toggles, tile<TogglesTile>, quickTogglesSection },
    Row { F::sounds, soundsTile, section<BackgroundSoundPanel> },
    Row { F::keyboardCleaner, standIn, section<KeyboardCleanerSection> },
    Row { F::accessoryBattery, standIn, sensorSection },
    Row { F::temperature, temperatureTile, section<TemperaturePanel> },
    Row { F::audio, audioTile, audioSection },
    Row { F::music, musicTile, section<NowPlayingSection> },
    Row { F::photos, tile<PhotoTile>, section<PhotoSection> },
    Row { F::wallpaper, tile<ActionTile>, wallpaperSection },
    Row { F::airdrop, tile<ActionTile>, section<NearbySharingSection> },
    Row { F::workflow, tile<WorkflowTile>, section<WorkflowSection> },
    Row { F::weather, tile<WeatherTile>, section<WeatherSection> },
    Row { F::integration, tile<IntegrationFamilyTile>, section<IntegrationSection> },
    Row { F::mail, productivityTile, section<NativeProductivityPanel>, F::nativeNotes },
    Row { F::separator, plainTile<SeparatorTile> },
    Row { F::space, plainTile<ClearTile> },
    Row { F::studio, studioTile, studioSection },
    Row { F::processes, processesTile, section<ProcessUsagePanel> },
    Row { F::appVolume, standIn, section<ApplicationAudioPanel> },
};

} // namespace

// Tells panels apart by name. With the table's rows, separator and space have no section and give
// "other", contacts and mail both give the nativeNotes name, and clock gives its own. Moving from
// contacts to mail therefore leaves the name unchanged.
QLatin1StringView Row::sectionName() const
{
    // The null test comes first, so a row without a section gives the hint's name even if
    // sectionOf were filled in.
    if (!section) {
        return hintSection;
    }
    return sectionOf.isEmpty() ? family : sectionOf;
}

// The span refers to the constant table and copies nothing, so it and the rows it reaches stay
// valid for the life of the program.
std::span<const Row> rows()
{
    return table;
}

// Searches from the top and stops at the first match, so if two rows named the same family the
// later one would never be found. The returned pointer leads into the constant table: it stays
// valid and must not be deleted.
const Row *find(QStringView family)
{
    const auto found
        = std::find_if(table.begin(), table.end(), [family](const Row &row) { return row.family == family; });
    // The end iterator must not be dereferenced, so a missing family becomes null here and the
    // caller has to test for it.
    return found != table.end() ? &*found : nullptr;
}

// Serves named families too: calculator, converter, screenshot, keyboardCleaner, accessoryBattery
// and appVolume use it as their tile. The table can refer to it ahead of this definition because
// the header declares it, so it has to stay outside the unnamed namespace.
std::unique_ptr<TileView> standIn(const WidgetContext &context)
{
    return std::make_unique<BasicTile>(context);
}

} // namespace FamilyRegistry
