#include "ui/panels/PanelDispatch.h"

#include "model/Catalog.h"
#include "model/DockWidget.h"
#include "model/WidgetFamily.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/AirDropSection.h"
#include "ui/panels/sections/AppsSection.h"
#include "ui/panels/sections/BookmarksSection.h"
#include "ui/panels/sections/CalculatorSection.h"
#include "ui/panels/sections/CalendarSection.h"
#include "ui/panels/sections/ClockSection.h"
#include "ui/panels/sections/ColorSection.h"
#include "ui/panels/sections/ConverterSection.h"
#include "ui/panels/sections/EmojiSection.h"
#include "ui/panels/sections/FilesSection.h"
#include "ui/panels/sections/HabitSection.h"
#include "ui/panels/sections/HintSection.h"
#include "ui/panels/sections/IntegrationSection.h"
#include "ui/panels/sections/KeyboardCleanerSection.h"
#include "ui/panels/sections/KindSection.h"
#include "ui/panels/sections/LauncherSection.h"
#include "ui/panels/sections/NotesSection.h"
#include "ui/panels/sections/PhotoSection.h"
#include "ui/panels/sections/RemindersSection.h"
#include "ui/panels/sections/ScreenshotSection.h"
#include "ui/panels/sections/SearchSection.h"
#include "ui/panels/sections/TimerSection.h"
#include "ui/panels/sections/TodoSection.h"
#include "ui/panels/sections/VoiceSection.h"
#include "ui/panels/sections/WaterSection.h"
#include "store/AppStore.h"
#include "ui/system/QuickTogglesPanel.h"
#include "ui/system/SensorPanel.h"
#include "ui/system/WallpaperPanel.h"
#include "ui/tiles/studio/StudioPanel.h"

#include <QWidget>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Factory = QWidget *(*)(WidgetPanel &panel, QWidget *parent);

template<typename Section>
QWidget *section(WidgetPanel &panel, QWidget *parent)
{
    return new Section(panel, parent);
}

// The studio panel comes with the studio tile and is made from the widget alone.
QWidget *studio(WidgetPanel &panel, QWidget *parent)
{
    return new StudioPanel(panel.widget(), parent);
}

// The panels of the system controls are made from the store's services.
QWidget *quickToggles(WidgetPanel &panel, QWidget *parent)
{
    return new QuickTogglesPanel(panel.store().radio(), panel.store().audioDevices(), {}, nullptr, parent);
}

QWidget *sensors(WidgetPanel &, QWidget *parent)
{
    return new SensorPanel({}, parent);
}

QWidget *wallpaper(WidgetPanel &panel, QWidget *parent)
{
    return new WallpaperPanel(panel, panel.store().environment().filePicker, parent);
}

struct Row
{
    QLatin1StringView family;
    Factory make;
};

// The rows in the order they are tested. Sections of later work name the widget's kind.
const std::array rows {
    Row { "clock"_L1, section<ClockSection> },
    Row { "calendar"_L1, section<CalendarSection> },
    Row { "reminders"_L1, section<RemindersSection> },
    Row { "todos"_L1, section<TodoSection> },
    Row { "notes"_L1, section<NotesSection> },
    Row { "nativeNotes"_L1, section<KindSection> },
    Row { "timer"_L1, section<TimerSection> },
    Row { "water"_L1, section<WaterSection> },
    Row { "habit"_L1, section<HabitSection> },
    Row { "apps"_L1, section<AppsSection> },
    Row { "windows"_L1, section<KindSection> },
    Row { "launcher"_L1, section<LauncherSection> },
    Row { "files"_L1, section<FilesSection> },
    Row { "bookmarks"_L1, section<BookmarksSection> },
    Row { "search"_L1, section<SearchSection> },
    Row { "clipboard"_L1, section<KindSection> },
    Row { "workflow"_L1, section<KindSection> },
    Row { "calculator"_L1, section<CalculatorSection> },
    Row { "converter"_L1, section<ConverterSection> },
    Row { "color"_L1, section<ColorSection> },
    Row { "emoji"_L1, section<EmojiSection> },
    Row { "screenshot"_L1, section<ScreenshotSection> },
    Row { "metric"_L1, section<KindSection> },
    Row { "processes"_L1, section<KindSection> },
    Row { "progress"_L1, section<ProgressSection> },
    Row { "weather"_L1, section<KindSection> },
    Row { "studio"_L1, studio },
    Row { "integration"_L1, section<IntegrationSection> },
    Row { WidgetFamily::toggles, quickToggles },
    Row { "sounds"_L1, section<KindSection> },
    Row { WidgetFamily::accessoryBattery, sensors },
    Row { "temperature"_L1, section<KindSection> },
    Row { WidgetFamily::keyboardCleaner, section<KeyboardCleanerSection> },
    Row { "appVolume"_L1, section<KindSection> },
    Row { "audio"_L1, section<KindSection> },
    Row { "music"_L1, section<KindSection> },
    Row { "voice"_L1, section<VoiceSection> },
    Row { "photos"_L1, section<PhotoSection> },
    Row { WidgetFamily::wallpaper, wallpaper },
    Row { "airdrop"_L1, section<AirDropSection> },
};

} // namespace

namespace PanelDispatch {

QString row(const QString &family)
{
    // Mail and contacts share the Notes row.
    if (family == "mail"_L1 || family == "contacts"_L1) {
        return u"nativeNotes"_s;
    }
    for (const Row &candidate : rows) {
        if (family == candidate.family) {
            return family;
        }
    }
    return u"other"_s;
}

QString row(const DockWidget &widget)
{
    return row(Catalog::find(widget.kind).family);
}

const QStringList &families()
{
    static const QStringList keys = [] {
        QStringList result;
        for (const Row &candidate : rows) {
            result.append(candidate.family);
            if (candidate.family == "nativeNotes"_L1) {
                result << u"mail"_s << u"contacts"_s;
            }
        }
        return result;
    }();
    return keys;
}

QWidget *make(const QString &row, WidgetPanel &panel, QWidget *parent)
{
    for (const Row &candidate : rows) {
        if (row == candidate.family) {
            return candidate.make(panel, parent);
        }
    }
    return new HintSection(panel, parent);
}

} // namespace PanelDispatch
