#pragma once

#include "model/configuration/DockConfiguration.h"
#include "model/configuration/LayoutSignature.h"
#include "model/configuration/ProfileOperations.h"
#include "model/routines/WaterMath.h"
#include "model/spaces/SpacePreview.h"
#include "model/time/HeartbeatPlan.h"
#include "model/time/MeetingLink.h"
#include "platform/CalendarBackend.h"
#include "platform/Clock.h"
#include "platform/RunningApp.h"
#include "services/connection/RemoteValue.h"
#include "services/diagnostics/DiagnosticsExport.h"
#include "store/AppStoreEnvironment.h"
#include "store/AppearanceAssets.h"
#include "store/CalendarFeed.h"
#include "store/Captures.h"
#include "store/ConfigurationExchange.h"
#include "store/ConfigurationFile.h"
#include "store/FileDrops.h"
#include "store/Notifications.h"
#include "store/RemoteRefresh.h"
#include "store/RunningAppsFeed.h"
#include "store/StoreServices.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>

class Heartbeat;
class MachineReadings;
class PerplexityUsage;
class WeatherLocation;

// The one live object every view and controller goes through: it holds the configuration and
// what the widgets show, owns the services that do the work, saves after changes and runs the
// heartbeat. Each operation below hands its work to a service and publishes the outcome.
// Main thread only.
class AppStore : public QObject
{
    Q_OBJECT

public:
    // Creates the services and puts the configuration in place: read from the storage file
    // (a copy of an unusable file is kept aside) or, for a diagnostic store, the defaults.
    explicit AppStore(AppStoreEnvironment environment, QObject *parent = nullptr);
    ~AppStore() override;

    // -- Published state --------------------------------------------------------------------

    const DockConfiguration &config() const { return m_config; }
    // Every change of the configuration goes through here: the active-widget index is
    // recomputed and a save is scheduled.
    void setConfig(DockConfiguration configuration);

    const std::optional<QString> &error() const { return m_error; }
    void setError(std::optional<QString> message);

    const QHash<QUuid, RemoteValue> &remote() const { return m_services->refresh().values(); }
    const QList<RunningApp> &runningApps() const { return m_services->runningApps().apps(); }

    // -- Services ---------------------------------------------------------------------------

    SystemMetrics &system() const { return m_services->system(); }
    InstalledApps &installedApps() const { return m_services->installedApps(); }
    WindowService &windows() const { return m_services->windows(); }
    ProcessMonitor &processes() const { return m_services->processes(); }
    SystemTemperature &temperature() const { return m_services->temperature(); }
    NativeProductivity &productivity() const { return m_services->productivity(); }
    MediaService &media() const { return m_services->media(); }
    ZoomMeetingService &zoom() const { return m_services->zoom(); }
    AudioDevices &audioDevices() const { return m_services->audioDevices(); }
    RadioService &radio() const { return m_services->radio(); }
    BackgroundSounds &sounds() const { return m_services->sounds(); }
    WallpaperService &wallpaper() const { return m_services->wallpaper(); }
    KeyboardCleaner &cleaner() const { return m_services->cleaner(); }
    AssetStore &assets() const { return m_services->assets(); }
    ClipboardStore &clipboard() const { return m_services->clipboard(); }
    // The copies into folders under way; a folder tile shows its own.
    FolderCopies &folderCopies() const { return m_services->folderCopies(); }
    // The feeds behind events(), reminders(), remote(), isRecording() and photo(), for views that
    // follow one of them alone.
    CalendarFeed &calendarFeed() const { return m_services->calendar(); }
    RemoteRefresh &remoteValues() const { return m_services->refresh(); }
    Captures &captures() const { return m_services->captures(); }
    Keychain &keychain() const { return m_services->keychain(); }
    // Created on first use.
    WeatherLocation &weatherLocation() { return m_services->refresh().weatherLocation(); }
    PerplexityUsage &perplexity() { return m_services->refresh().perplexity(); }

    // -- Parameters and flags ---------------------------------------------------------------

    const AppStoreEnvironment &environment() const { return m_environment; }
    const DataPaths &paths() const { return m_environment.paths; }
    QString storageFile() const { return m_environment.paths.configFile; }
    bool isDiagnostic() const { return m_environment.diagnostic; }
    // True once a configuration is in place that may be written back.
    bool isReady() const { return m_ready; }

    // The instant date-dependent work treats as now: the frozen date when set, else the clock.
    QDateTime now() const { return m_frozenDate.value_or(m_clock.now()); }
    const std::optional<QDateTime> &frozenDate() const { return m_frozenDate; }
    void setFrozenDate(std::optional<QDateTime> date)
    {
        m_frozenDate = std::move(date);
        m_services->runningApps().setFrozen(m_frozenDate.has_value());
    }

    // The display whose dock the pointer last entered.
    const std::optional<QString> &activeDisplay() const { return m_activeDisplay; }
    void setActiveDisplay(std::optional<QString> display) { m_activeDisplay = std::move(display); }

    // What the active profile shows; the heartbeat gates its work on these.
    const QSet<QString> &activeFamilies() const { return m_activeFamilies; }
    const QSet<QString> &activeKinds() const { return m_activeKinds; }
    const QSet<QString> &activeConnectionModes() const { return m_activeConnectionModes; }

    // -- Saving -----------------------------------------------------------------------------

    // Writes the configuration now; a failure is published in error().
    void save();
    // Cancels the pending debounced save, if any.
    void cancelPendingSave() { m_services->file().cancel(); }

    // -- Remote refresh ---------------------------------------------------------------------

    void refresh(const DockWidget &widget)
    {
        m_services->refresh().refresh(widget, m_config.weatherUsesFahrenheit());
    }
    // Every widget of the active profile that shows remote data and has a source set.
    void refreshAll();
    std::optional<QDateTime> retryAt(const QUuid &widget) const
    {
        return m_services->refresh().retryAt(widget);
    }

    // -- Widgets ----------------------------------------------------------------------------

    // The active profile's widgets.
    QList<DockWidget> widgets() const { return m_config.profiles.value(m_config.activeIndex()).widgets; }
    void update(const DockWidget &widget);
    void set(const QUuid &widget, const QString &key, const std::optional<QString> &value);
    void add(const QString &kind);
    // Appends a copy under a new id; false when nothing was added (a full profile, a widget
    // validation refuses), with the reason in error().
    bool addWidget(const DockWidget &widget);
    // Act on the pointer's display's profile, or on the active one when only that holds the
    // widget (the settings list the active profile's widgets).
    void remove(const QUuid &widget);
    void move(const QUuid &widget, int offset);
    void moveDisplayed(int from, int to);

    // -- Profiles ---------------------------------------------------------------------------

    DockProfile profile() const { return m_config.profiles.value(m_config.activeIndex()); }
    void selectProfile(const QUuid &profile);
    void selectProfile(const QUuid &profile, const std::optional<QString> &display);
    void newProfile(const QString &name, bool duplicate);
    void deleteProfile(const QUuid &profile);
    int profileIndex(const std::optional<QString> &display) const
    {
        return ProfileOperations::profileIndex(m_config, display);
    }

    // -- Displays and running apps ----------------------------------------------------------

    QList<DockWidget> displayedWidgets() const
    {
        return ProfileOperations::displayedWidgets(m_config, std::nullopt);
    }
    QList<DockWidget> displayedWidgets(const std::optional<QString> &display) const
    {
        return ProfileOperations::displayedWidgets(m_config, display);
    }
    bool isPinned(const QString &display) const { return ProfileOperations::isPinned(m_config, display); }
    void pinDisplay(const QString &display, const std::optional<QUuid> &profile);
    QList<RunningApp> unpinnedRunningApps() const { return m_services->runningApps().unpinned(widgets()); }
    void apply(const QList<RunningApp> &apps) { m_services->runningApps().apply(apps); }
    void holdRunningApps() { m_services->runningApps().hold(); }
    // Ends a hold at once and applies a waiting list (the pointer left the dock).
    void releaseRunningApps() { m_services->runningApps().release(); }

    // -- Start-up ---------------------------------------------------------------------------

    // The default data folder: the generic data location followed by the data folder's name.
    static QString defaultStorageDirectory() { return DataPaths::standard().dataFolder; }
    // Starts the running store: platform reads, clipboard migration, window recovery, the
    // heartbeat, the observers, the first loads and refreshes. Does nothing on a store that is
    // not ready.
    void start();
    // Re-reads the running applications and hands them, ordered, to apply().
    void refreshApps() { m_services->runningApps().refresh(); }
    void migrateClipboardHistory();
    // Switches to the profile of the first enabled schedule rule that matches the instant.
    void applyProfileRules(const QDateTime &at);
    // One run of the one-second heartbeat.
    void heartbeat();
    int tick() const { return m_tick; }

    // -- Calendar and reminders -------------------------------------------------------------

    const QList<CalendarEvent> &events() const { return m_services->calendar().events(); }
    const QList<CalendarReminder> &reminders() const { return m_services->calendar().reminders(); }
    const QString &calendarMessage() const { return m_services->calendar().calendarMessage(); }
    const QString &reminderMessage() const { return m_services->calendar().reminderMessage(); }
    void loadCalendar() { m_services->calendar().loadCalendar(now()); }
    void loadReminders() { m_services->calendar().loadReminders(); }
    void enableCalendar() { m_services->calendar().requestAccess(CalendarBackend::Kind::events); }
    void enableReminders() { m_services->calendar().requestAccess(CalendarBackend::Kind::reminders); }
    void completeReminder(const CalendarReminder &reminder)
    {
        m_services->calendar().completeReminder(reminder);
    }
    // The events and reminders a widget of the calendar or reminders family shows, by its kind.
    QList<CalendarEvent> visibleEvents(const DockWidget &widget) const;
    QList<CalendarReminder> visibleReminders(const DockWidget &widget) const;
    // The event's online-meeting link, from its own link, its location or its notes.
    static std::optional<QUrl> meetingURL(const CalendarEvent &event)
    {
        return MeetingLink::ofEvent(event.url, event.location, event.notes);
    }
    // Whether the desktop's calendar store lets us read events or reminders; never without one.
    bool hasCalendarAccess(CalendarBackend::Kind kind) const;

    // -- Timers, to-dos and water -----------------------------------------------------------

    void addTodo(const QString &text);
    void toggleTodo(const QUuid &todo);
    // Today's day key, "2026-3-7".
    QString dayKey() const { return WaterMath::dayKey(now()); }
    qint64 waterCount(const DockWidget &widget) const { return WaterMath::count(widget, dayKey()); }
    void drink(const DockWidget &widget) { update(WaterMath::drank(widget, dayKey())); }
    void toggleTimer(const DockWidget &widget);
    void resetTimer(const DockWidget &widget);

    // -- Shutdown ---------------------------------------------------------------------------
    // Leaves the machine as the user had it and writes the configuration: watchers, players,
    // sounds, the keyboard cleaner and window previews stop, moved windows go back, the
    // heartbeat and refresh jobs end, a recording stops, and the configuration is saved now,
    // with the clipboard history when a change to it could not be written before. May run more
    // than once.
    void shutdown();

    // -- Configuration import and export ----------------------------------------------------
    // Shows the open panel; a chosen JSON file replaces the configuration once it has been read
    // and validated, and the remote widgets start afresh. Failures are published in error().
    void importConfiguration() { m_services->exchange().importConfiguration(); }
    // Shows the save panel and writes the configuration, without the clipboard history, to the
    // chosen file. Failures are published in error().
    void exportConfiguration() { m_services->exchange().exportConfiguration(); }

    // -- Diagnostics export -----------------------------------------------------------------
    // Shows the save panel and writes the troubleshooting summary, taken when the user confirms,
    // to the chosen file. Failures are published in error().
    void exportDiagnostics() { m_services->diagnostics().exportDiagnostics(); }
    // The troubleshooting summary of this moment: nothing that names the user or their accounts.
    QCoro::Task<QJsonObject> sanitizedDiagnostics() const
    {
        return m_services->diagnostics().sanitizedDiagnostics();
    }

    // -- Login item -------------------------------------------------------------------------
    // Adds or removes the autostart entry and, once that succeeded, records the choice in
    // launchAtLogin; a refusal is published in error() and changes nothing.
    void login(bool enabled);

    // -- Files, drops and the shelf ---------------------------------------------------------
    // Files dropped on a dock at x (points along its tile row, the first tile at 0) go to the
    // tile hit: a nearby-sharing tile, the folder of a files widget, or else the shelf. Only local
    // files count.
    void routeDroppedFiles(const QList<QUrl> &urls, double x, const std::optional<QString> &display);
    // Appends local files to the shelf, each path once, up to the shelf's limit.
    void appendFiles(const QList<QUrl> &urls);
    // Hands local files to the desktop's sharing app for devices nearby, or says none is installed.
    void sendViaAirDrop(const QList<QUrl> &urls) { m_services->drops().shareNearby(urls); }
    // Copies each file into the folder under a free name ("Report 2.pdf"), off the main thread;
    // never overwrites. A file that could not be copied is reported in error() once the copy
    // has ended.
    void copyIntoFolder(const QList<QUrl> &urls, const QUrl &folder)
    {
        m_services->drops().copyIntoFolder(urls, folder);
    }
    // Shows the open panel: what is chosen becomes the widget's path (and, for an app folder,
    // its paths), or goes on the shelf when no widget is given.
    void chooseFiles(const std::optional<DockWidget> &widget, bool directory, bool apps)
    {
        m_services->drops().choose(widget, directory, apps);
    }
    // One line that sums up the clipboard for its tile.
    QString clipboardHeadline() const;

    // -- App icons and dock background ------------------------------------------------------
    // Custom icons and the background picture are kept in the picture store; the configuration
    // holds their ids. Pictures nothing refers to any more move to the store's archive.

    // Gives the app with this identity the picture as its icon; a picture already stored is
    // reused. Throws DomainError (an empty identity, a picture that cannot become an icon or that
    // the picture store refuses); on failure nothing changes. When `proven`, the caller has shaped
    // the picture at AppearanceAssets::provingSide off the main thread and only its header is
    // checked here.
    void setCustomIcon(const QByteArray &bytes, const QString &filename, const QString &identity,
                       bool proven = false);
    // Returns the app to its own icon. Assigns the configuration even when it had no custom icon.
    void resetCustomIcon(const QString &identity);
    // The icon of an app that is not running, such as a launcher tile, and of a running app:
    // `side` × `side` points drawn from twice as many pixels, the custom icon when the app has
    // one, else the system's icon. Needs the GUI application.
    QImage appIcon(const QString &path, int side) const
    {
        return m_services->appearance().appIcon(m_config, path, side);
    }
    QImage appIcon(const RunningApp &app, int side) const
    {
        return m_services->appearance().appIcon(m_config, app, side);
    }
    // Puts the picture behind the dock, its header alone checked: the caller has decoded it
    // (off the main thread: a large picture takes a second). Throws DomainError (no picture, a
    // damaged header or a picture that the picture store refuses); on failure nothing changes.
    void setBackgroundImage(const QByteArray &bytes, const QString &filename);
    // Removes the background picture; does nothing when there is none.
    void clearBackgroundImage();
    // Archives every stored picture that neither a custom icon nor the background uses. Only the
    // application's own store archives; failures are ignored and delete nothing.
    void collectUnusedAssets() { m_services->appearance().collectUnused(m_config.desktopOptions()); }

    // -- Spaces ---------------------------------------------------------------------------
    // Stores the preview's pictures and adds its widgets as a new, active profile whose look
    // replaces the current one, in one assignment; returns the new profile's id. Throws
    // DomainError at the profile limit, when the picture store refuses a picture (the pictures
    // stored before it stay, unused) or when validation refuses the result; the configuration is
    // then unchanged.
    QUuid applySpace(const SpacePreview &preview);
    // The active profile's widgets and the configuration's look as a Space, with at most eight
    // pictures. Never fails.
    Space makeSpace(const QString &name, const std::optional<QString> &author) const;

    // -- Workflows --------------------------------------------------------------------------
    // Opens every step of a workflow in order, or, when any step is gone, none of them.
    void runWorkflow(const QStringList &steps);

    // -- Voice memos, latest photo and screenshots ------------------------------------------
    // Starts an interactive screenshot, saved as "Screenshot <UTC instant>.png" in the
    // screenshot folder or on the Desktop.
    void screenshot() { m_services->captures().screenshot(m_config.screenshotFolder); }
    // Stops the voice memo being recorded, or starts a new one in "Voice Memos" beside
    // config.json.
    void toggleRecording() { m_services->captures().toggleRecording(); }
    bool isRecording() const { return m_services->captures().isRecording(); }
    // Stops a running recorder and finishes its file, leaving isRecording() as it is; for
    // shutdown.
    void stopRecording() { m_services->captures().stopRecording(); }
    // Puts the newest picture of the Pictures folder, cut to 320 × 200, into photo().
    void loadPhoto() { m_services->captures().loadPhoto(); }
    const std::optional<QImage> &photo() const { return m_services->captures().photo(); }

    // -- Notifications ----------------------------------------------------------------------

    // Posts a notification at once while notifications are switched on.
    void notify(const QString &title, const QString &body);
    void enableNotifications() { m_services->notifications().requestPermission(); }

Q_SIGNALS:
    // The configuration was assigned. What changed follows at once in the signals below, so a
    // view can redraw only what it shows.
    void configChanged();
    // These widgets' records changed, or they came or went (in any profile).
    void widgetsChanged(const QSet<QUuid> &widgets);
    // A setting outside the widgets changed (style, monochrome, units, icon style, ...): every
    // tile reads some of them, so every tile draws again.
    void settingsChanged();
    // What the docks' rows are made of changed: the profiles, the widgets shown, their kinds and
    // order, the active profile, or a setting. The rows are laid out again.
    void rowsChanged();
    void todosChanged();
    // What the docks look like changed (a layout-relevant part of the configuration, or the
    // running apps shown beside the tiles): the docks are laid out again.
    void layoutChanged();
    void errorChanged();
    void remoteChanged(const QUuid &widget);
    void runningAppsChanged();
    void eventsChanged();
    void remindersChanged();
    void recordingChanged();
    void photoChanged();

private:
    void refreshActiveWidgetIndex();
    void scheduleSave();
    // Assigns a result of an operation: nothing when it changed nothing, and validation's
    // sentence in error() when it was refused.
    template<typename Operation>
    bool assign(Operation &&operation);
    HeartbeatPlan::Gates gates() const;
    void connectServices();
    void observeDesktop();
    void reconnectRememberedMedia();
    void removeOrphanedCredentials();

    AppStoreEnvironment m_environment;
    Clock &m_clock;

    DockConfiguration m_config;
    std::optional<QString> m_error;
    // What the clipboard history last said it could not keep, until a copy is kept again.
    std::optional<QString> m_clipboardFailure;
    bool m_ready = false;
    // The configuration in use is the one read from the storage file.
    bool m_loadedFromFile = false;
    std::optional<QDateTime> m_frozenDate;
    std::optional<QString> m_activeDisplay;
    LayoutSignature m_layoutSignature;
    QSet<QString> m_activeFamilies;
    QSet<QString> m_activeKinds;
    QSet<QString> m_activeConnectionModes;
    int m_tick = 0;
    // The minute of the clock (seconds since the epoch over 60) of the last beat.
    std::optional<qint64> m_minute;
    std::unique_ptr<Heartbeat> m_heartbeat;
    // Countdowns already announced as finished.
    QSet<QUuid> m_finishedTimers;

    std::unique_ptr<StoreServices> m_services;
    MachineReadings *m_readings = nullptr;
};
