/*
 * Draws a fixed sequence of views from one store and collects a result line for each. Small
 * helpers build a view, pass it to the Renderer and let it go; coreRenders and additionalRenders
 * call them in order. The order matters, because the sequence adds widgets to the store and
 * changes its desktop options, and later pictures show what earlier steps left behind.
 */
#include "ui/diagnostics/EvidenceRenders.h"

#include "model/catalog/WidgetGroup.h"
#include "model/dock/DockMetrics.h"
#include "store/AppStore.h"
#include "ui/diagnostics/Diagnostics.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/dock/DockView.h"
#include "ui/editor/WidgetEditor.h"
#include "ui/library/WidgetLibraryView.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/ServiceDetailsView.h"
#include "ui/settings/OnboardingView.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/MenuBarPanelView.h"

#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace Diagnostics {

namespace {

// Sizes in points. Those of onboarding, settings, the menu panel and the library repeat the
// literals in Chrome::surfaces(), so a change here has to be made there too if both are to draw at
// the same size.
constexpr double onboardingWidth = 580;
constexpr double onboardingHeight = 560;
constexpr double settingsWidth = 868;
constexpr double settingsHeight = 610;
constexpr double menuPanelHeight = 520;
constexpr double libraryWidth = 820;
constexpr double libraryHeight = 620;
constexpr double dockWidth = 960;
constexpr double panelWidth = 390;
constexpr double panelHeight = 520;
constexpr double servicePanelHeight = 650;
constexpr double editorWidth = 510;
constexpr double editorHeight = 635;
constexpr double fixtureHeight = 250;
constexpr int fixturePadding = 20;

// 2026-09-10 20:00:00 UTC, when the quota fixture's first window starts again.
constexpr qint64 quotaReset = 1'789'070'400;

// The widget the last add put at the end of the active profile; none when the profile is empty.
std::optional<DockWidget> added(AppStore &store, const QString &kind)
{
    store.add(kind);
    // Read back after the add, since the configuration now holds the widget; value() gives a
    // default profile when the index is out of range, instead of failing.
    const QList<DockWidget> widgets = store.config().profiles.value(store.config().activeIndex()).widgets;
    if (widgets.isEmpty()) {
        return std::nullopt;
    }
    return widgets.constLast();
}

// Applies a change to a copy of the current options and hands the whole configuration back through
// setConfig. Options set by an earlier call are kept, because each call starts from what the store
// holds now.
void changeDesktop(AppStore &store, const std::function<void(DesktopOptions &)> &change)
{
    DockConfiguration configuration = store.config();
    DesktopOptions options = configuration.desktopOptions();
    change(options);
    configuration.setDesktopOptions(options);
    store.setConfig(std::move(configuration));
}

// The view lives only for this call, so the Renderer has to be done with it when it returns; the
// same holds for the helpers below.
QString library(AppStore &store, const Renderer &render, const QString &name, const QString &category)
{
    WidgetLibraryView view(store);
    view.setCategory(category);
    return render(view, name, libraryWidth, libraryHeight, ColorScheme::dark);
}

QString dock(AppStore &store, const Renderer &render, const QString &name)
{
    DockView view(store, QString(), 1);
    return render(view, name, dockWidth, DockMetrics::surfaceHeight, ColorScheme::dark);
}

QString settings(AppStore &store, const Renderer &render, const QString &name, const QString &section,
                 ColorScheme scheme)
{
    SettingsView view(store, section);
    return render(view, name, settingsWidth, settingsHeight, scheme);
}

QString panel(AppStore &store, const Renderer &render, const QString &name, const DockWidget &widget,
              double height)
{
    WidgetPanel view(widget.id, store, widget);
    return render(view, name, panelWidth, height, ColorScheme::dark);
}

// The seven core pictures: three onboarding steps, one settings section, the menu panel, the
// library and the dock. None of these steps adds a widget or changes an option here, so the dock
// is drawn with the profile as the store came.
QStringList coreRenders(AppStore &store, const Renderer &render)
{
    QStringList lines;
    for (const auto &[step, name] :
         { std::pair { 0, u"onboarding-welcome"_s }, std::pair { 1, u"onboarding-layout"_s },
           std::pair { 2, u"onboarding-complete"_s } }) {
        OnboardingView view(store, step);
        lines.append(render(view, name, onboardingWidth, onboardingHeight, ColorScheme::dark));
    }
    // Only the first section; additionalRenders takes the rest.
    lines.append(
        settings(store, render, u"settings"_s, SettingsView::sections().constFirst(), ColorScheme::dark));
    {
        // As high as its content, like the panel it drops down in.
        const std::unique_ptr<QWidget> view = centredAtItsOwnSize(std::make_unique<MenuBarPanelView>(store));
        lines.append(render(*view, u"menu-bar-panel"_s, MenuBarPanelView::panelWidth, menuPanelHeight,
                            ColorScheme::dark));
    }
    lines.append(library(store, render, u"widget-library"_s, WidgetLibraryView::allWidgets));
    lines.append(dock(store, render, u"dock"_s));
    return lines;
}

// Everything after the core set. Steps that only look at the store come first, then the ones that
// add widgets, and the option changes last, so that they do not show in the pictures before them.
QStringList additionalRenders(AppStore &store, const Renderer &render)
{
    QStringList lines;
    // Skips the first section, which coreRenders has drawn as "settings".
    for (const QString &section : SettingsView::sections().mid(1)) {
        lines.append(settings(store, render, u"settings-"_s + section.toLower(), section, ColorScheme::dark));
    }
    QStringList categories;
    for (const WidgetGroup &group : Catalog::groups()) {
        categories.append(group.name);
    }
    // These two follow the categories taken from the catalog's groups.
    categories << u"Apps"_s << u"Folders"_s;
    for (const QString &category : categories) {
        lines.append(library(store, render, u"library-"_s + category.toLower(), category));
    }
    // The one picture drawn in the light scheme; it shows the same section as the core "settings"
    // picture.
    lines.append(settings(store, render, u"settings-light"_s, SettingsView::sections().constFirst(),
                          ColorScheme::light));

    for (const QString &kind : Evidence::panelKinds()) {
        // A kind that yields no widget adds no line, so the result can be shorter than the list of
        // kinds.
        if (const std::optional<DockWidget> widget = added(store, kind)) {
            lines.append(panel(store, render, u"panel-"_s + kind, *widget, panelHeight));
        }
    }
    // One added widget serves both pictures, and the editor's line directly follows the panel's.
    // With nine kinds, three of them without an editor, this gives up to 9 + 6 = 15 lines.
    for (const QString &kind : Evidence::serviceKinds()) {
        const std::optional<DockWidget> widget = added(store, kind);
        if (!widget) {
            continue;
        }
        lines.append(panel(store, render, u"provider-"_s + kind, *widget, servicePanelHeight));
        if (Evidence::drawsEditor(kind)) {
            // Given a picker, as its window is, so that it shows its choose buttons; nothing is
            // ever picked.
            DialogFilePicker files;
            // The picker is declared before the editor that holds its address, so it is destroyed
            // after it.
            WidgetEditor editor(store, *widget, &files);
            lines.append(render(editor, u"editor-"_s + kind, editorWidth, editorHeight, ColorScheme::dark));
        }
    }

    for (const auto &[key, value] : Evidence::fixtures(QDateTime::currentDateTimeUtc())) {
        QWidget padded;
        auto *layout = new QVBoxLayout(&padded);
        layout->setContentsMargins(fixturePadding, fixturePadding, fixturePadding, fixturePadding);
        // Made without a parent: addWidget() below gives it to the padded widget, which deletes it
        // at the end of each round.
        auto *details = new ServiceDetailsView;
        details->setValue(value);
        // At its own height, in the middle of the picture.
        layout->addStretch();
        layout->addWidget(details);
        layout->addStretch();
        lines.append(render(padded, u"fixture-"_s + key, panelWidth, fixtureHeight, ColorScheme::dark));
    }

    // From here on the store keeps monochrome app icons.
    changeDesktop(store, [](DesktopOptions &options) { options.appIconStyle = u"monochrome"_s; });
    lines.append(library(store, render, u"library-apps-monochrome"_s, u"Apps"_s));
    // Added to the monochrome style, not in place of it, so the dock below is drawn with both
    // options, and with the widgets added above in its profile.
    changeDesktop(store, [](DesktopOptions &options) { options.reduceTransparency = true; });
    lines.append(dock(store, render, u"dock-reduced-transparency"_s));
    return lines;
}

// The part the made-up values share: subtitle, symbol and time of reading. Callers fill in the
// usage windows, metrics or rows that set them apart.
RemoteValue fixture(const QString &subtitle, const QDateTime &now)
{
    RemoteValue value;
    value.subtitle = subtitle;
    value.symbol = u"cloud.sun.fill"_s;
    value.updated = now;
    return value;
}

} // namespace

Renderer rendererInto(const QString &folder)
{
    // The folder is captured by value, so the Renderer may outlive the caller's string. An empty
    // folder is accepted here and turns each picture into a failed line later.
    return [folder](QWidget &view, const QString &name, double width, double height, ColorScheme scheme) {
        return render(view, name, width, height, folder, scheme);
    };
}

// The core set has to run first: the other way round, its dock and library would show the added
// widgets and the changed options.
EvidenceLines renderEvidence(AppStore &store, const Renderer &render)
{
    EvidenceLines lines;
    lines.core = coreRenders(store, render);
    lines.additional = additionalRenders(store, render);
    return lines;
}

namespace Evidence {

// Built on the first call and shared afterwards. The order is that of the pictures, and each kind
// becomes part of a file name, as in "panel-timer".
const QStringList &panelKinds()
{
    static const QStringList kinds {
        u"quickTodo"_s,
        u"calculator"_s,
        u"timer"_s,
        u"weatherCurrent"_s,
        u"analyticsGitHub"_s,
        u"pomodoro"_s,
        u"habitTracker"_s,
        u"notesLatest"_s,
        u"mailLatest"_s,
        u"phoneQuickContacts"_s,
        u"voiceMemo"_s,
        u"converter"_s,
        u"topApps"_s,
        u"nowPlayingMini"_s,
        u"audioOutput"_s,
        u"microphoneMute"_s,
        u"systemQuickToggles"_s,
        u"backgroundSound"_s,
        u"keyboardCleaner"_s,
        u"wallpaper"_s,
        u"externalBattery"_s,
        u"temperature"_s,
        u"processTopApps"_s,
        u"appSwitcher"_s,
        u"appVolume"_s,
        u"exercise"_s,
        u"dubShortener"_s,
        u"backgroundSounds"_s,
        u"posture"_s,
        u"zoomMeeting"_s,
        u"calendarMeetingDetail"_s,
        u"nowPlayingYouTubeVideo"_s,
    };
    return kinds;
}

const QStringList &serviceKinds()
{
    static const QStringList kinds {
        u"shopifyOverview"_s, u"analyticsGitHubOverview"_s,
        u"codexUsageGauge"_s, u"gmailLatest"_s,
        u"dropbox"_s,         u"socialTikTok"_s,
        u"geminiAPIUsage"_s,  u"analyticsClaudeCodeStatus"_s,
        u"perplexityUsage"_s,
    };
    return kinds;
}

// Names the exceptions only, so any other kind, even one outside serviceKinds(), answers true.
bool drawsEditor(const QString &kind)
{
    return kind != u"geminiAPIUsage"_s && kind != u"analyticsClaudeCodeStatus"_s
        && kind != u"perplexityUsage"_s;
}

// Fixed values apart from the time of reading, so the figures are the same in every run.
QList<std::pair<QString, RemoteValue>> fixtures(const QDateTime &now)
{
    RemoteValue quota = fixture(u"Remaining"_s, now);
    quota.value = u"80%"_s;
    // The figures agree with each other: 80% remaining goes with 20 in the first window, 5 hours
    // are 300 minutes and 7 days are 10080. The second window has no reset time, so both cases are
    // drawn.
    quota.usageWindows = {
        UsageWindow { u"five"_s, u"5 hours"_s, 20, 300, QDateTime::fromSecsSinceEpoch(quotaReset, Qt::UTC) },
        UsageWindow { u"week"_s, u"7 days"_s, 62, 10080, std::nullopt },
    };

    RemoteValue commerce = fixture(u"Fixture"_s, now);
    // The average follows from the other two: 12450 / 89 is about 139.89.
    commerce.metrics = {
        ServiceMetric { u"Sales"_s, u"$12,450"_s },
        ServiceMetric { u"Orders"_s, u"89"_s },
        ServiceMetric { u"Average order"_s, u"$139.89"_s },
    };

    RemoteValue notifications = fixture(u"Fixture"_s, now);
    notifications.rows = {
        ServiceRow { u"1"_s, u"Pull request ready for review"_s, u"example/app \u00b7 Review requested"_s,
                     std::nullopt },
        ServiceRow { u"2"_s, u"Build failed"_s, u"Example repository \u00b7 CI activity"_s, std::nullopt },
    };

    return {
        { u"quota"_s, quota },
        { u"commerce"_s, commerce },
        { u"notifications"_s, notifications },
    };
}

} // namespace Evidence

} // namespace Diagnostics
